// The loading view while a phone's session connects: over the whole viewport,
// or (in the split screen's second pane) sized to its parent.
import Box from "@mui/material/Box";
import CircularProgress from "@mui/material/CircularProgress";
import Typography from "@mui/material/Typography";

export function ConnectingView({ fillParent = false }: { fillParent?: boolean }) {
  return (
    <Box
      data-testid="connecting-view"
      sx={{
        ...(fillParent
          ? { width: "100%", height: "100%" }
          : { position: "fixed", inset: 0, width: "100vw", height: "100vh" }),
        background: "#242424",
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      <CircularProgress size={40} sx={{ color: "#fff", marginBottom: "16px" }} />
      <Typography variant="h6" sx={{ color: "#fff" }}>
        Loading...
      </Typography>
    </Box>
  );
}
