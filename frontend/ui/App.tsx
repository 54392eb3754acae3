// The root of the component tree: the store and the dark theme for everything
// below.
import { ThemeProvider } from "@mui/material/styles";
import { useMemo } from "react";
import { Provider } from "react-redux";
import { AppShell } from "./AppShell";
import { appStore } from "./store";
import { createAppTheme } from "./theme";

export function App() {
  const theme = useMemo(() => createAppTheme("dark"), []);
  return (
    <Provider store={appStore}>
      <ThemeProvider theme={theme}>
        <AppShell />
      </ThemeProvider>
    </Provider>
  );
}
