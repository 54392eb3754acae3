// The three steps that pair a phone, each led by its verb in bold white.
import Box from "@mui/material/Box";
import Typography from "@mui/material/Typography";

const STEPS: ReadonlyArray<readonly [string, string]> = [
  ["Install", "the app with the QR code above"],
  ["Connect", "to the same Wi-Fi with no VPN"],
  ["Tap", "Cast in the app and choose the screen"],
];

export function PairingInstructions() {
  return (
    <Box
      sx={{
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        width: "100%",
        gap: { xs: "12px", md: "16px" },
      }}
    >
      {STEPS.map(([verb, rest]) => (
        <Typography key={verb} variant="welcomeBody" sx={{ textAlign: "center" }}>
          <Box component="strong" sx={{ color: "#FFFFFF", fontFamily: "inherit", fontWeight: "bold" }}>
            {verb}
          </Box>{" "}
          {rest}
        </Typography>
      ))}
    </Box>
  );
}
