// Covers the whole viewport while the service is down for maintenance, in
// place of every screen.
import BuildIcon from "@mui/icons-material/Build";
import { BlockingNotice } from "./BlockingNotice";

export function MaintenanceBlockedScreen() {
  return (
    <BlockingNotice
      role="alert"
      icon={BuildIcon}
      background="rgba(0, 0, 0, 0.85)"
      heading="Plumo is undergoing maintenance"
      line="We'll be back shortly. Thank you for your patience."
    />
  );
}
