// Shown when the stream address lacks the phone's parameters, or when the
// host cannot run a session: nothing can connect, so the only way on is back
// to the pairing screen.
import Box from "@mui/material/Box";
import Button from "@mui/material/Button";
import Typography from "@mui/material/Typography";
import { useNavigate } from "react-router";

export function InvalidStreamView() {
  const navigate = useNavigate();
  return (
    <Box
      data-testid="invalid-stream-view"
      sx={{
        width: "100vw",
        height: "100vh",
        background: "black",
        color: "white",
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      <Typography variant="h4" gutterBottom sx={{ fontFamily: "inherit" }}>
        No stream or phone could connect
      </Typography>
      <Button
        variant="contained"
        onClick={() => navigate("/")}
        sx={{
          fontFamily: "inherit",
          background: "linear-gradient(to right, #b92df9, #411ed0)",
          "&:hover": { background: "linear-gradient(to right, #a828e8, #3a1ac0)" },
        }}
      >
        Return to Home
      </Button>
    </Box>
  );
}
