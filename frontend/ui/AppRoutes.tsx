// The maintenance gate around the hash router: during maintenance the blocked
// screen replaces every screen, before it a banner lies over them. The download
// route is never gated. The router keeps its place in the tree when the banner
// comes and goes, so the current screen is not remounted.
import { HashRouter, Route, Routes } from "react-router";
import { DownloadPage } from "./DownloadPage";
import { HomePage } from "./home/HomePage";
import { MaintenanceBanner } from "./MaintenanceBanner";
import { MaintenanceBlockedScreen } from "./MaintenanceBlockedScreen";
import { StreamPage } from "./stream/StreamPage";
import { useMaintenanceState } from "./useMaintenanceState";

function isDownloadAddress(): boolean {
  return window.location.hash.startsWith("#/download");
}

export function AppRoutes() {
  const { state, maintenanceAt } = useMaintenanceState();
  const gated = !isDownloadAddress();

  if (gated && state === "blocked") return <MaintenanceBlockedScreen />;
  return (
    <>
      {gated && state === "warning" && maintenanceAt && <MaintenanceBanner maintenanceAt={maintenanceAt} />}
      <HashRouter>
        <Routes>
          <Route path="/" element={<HomePage />} />
          <Route path="/stream" element={<StreamPage />} />
          <Route path="/download" element={<DownloadPage />} />
        </Routes>
      </HashRouter>
    </>
  );
}
