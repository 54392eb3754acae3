// Gives the tab its identifier once, then runs the configuration provider
// around the routes. The routes render at once; parts that need the
// configuration wait for it themselves.
import { useEffect } from "react";
import { AppRoutes } from "./AppRoutes";
import { GlobalConfigProvider } from "./GlobalConfigProvider";
import { setTabID, useAppDispatch } from "./store";
import { getTabIdentifier } from "./tabIdentifier";

export function AppShell() {
  const dispatch = useAppDispatch();
  useEffect(() => {
    dispatch(setTabID(getTabIdentifier()));
  }, [dispatch]);

  return (
    <GlobalConfigProvider>
      <AppRoutes />
    </GlobalConfigProvider>
  );
}
