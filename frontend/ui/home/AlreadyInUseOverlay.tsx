// Covers the whole screen while another tab or device holds this screen's
// identity: pairing here would not work, so nothing else is shown.
import WarningAmberIcon from "@mui/icons-material/WarningAmber";
import { BlockingNotice } from "../BlockingNotice";

export function AlreadyInUseOverlay() {
  return (
    <BlockingNotice
      testId="already-in-use-overlay"
      icon={WarningAmberIcon}
      background="rgba(0, 0, 0, 0.7)"
      heading="You are already connected in another tab or device"
      line="You can only have one tab open with Plumo at a given time"
    />
  );
}
