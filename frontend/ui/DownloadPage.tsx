// Where the fallback QR code leads a phone: an iPhone or Android phone is sent
// on to its store after a second, and shown the download buttons if it is
// still here after three; other devices get the buttons at once.
import AndroidIcon from "@mui/icons-material/Android";
import AppleIcon from "@mui/icons-material/Apple";
import { Box, Button, CircularProgress, Typography } from "@mui/material";
import { useEffect, useState } from "react";
import { settings } from "../net/settings";
import { currentBrand } from "./brand";
import { detectStorePlatform, type StorePlatform } from "./detectStorePlatform";
import { setPageAddress } from "./pageAddress";

export const STORE_REDIRECT_DELAY_MS = 1000;
export const STORE_FALLBACK_DELAY_MS = 3000;

const PLATFORM_NAMES: Record<Exclude<StorePlatform, "desktop">, string> = { ios: "iOS", android: "Android" };

const storeButtonSx = {
  fontFamily: "inherit",
  backgroundColor: "secondary.main",
  color: "#ffffff",
  "&:hover": { backgroundColor: "secondary.dark" },
};

export function DownloadPage() {
  const [platform] = useState(detectStorePlatform);
  const isPhone = platform !== "desktop";
  const [redirecting, setRedirecting] = useState(isPhone);

  useEffect(() => {
    if (platform === "desktop") return;
    const storeUrl = platform === "ios" ? settings.appStoreUrl : settings.googlePlayUrl;
    const redirect = setTimeout(() => setPageAddress(storeUrl), STORE_REDIRECT_DELAY_MS);
    const fallback = setTimeout(() => setRedirecting(false), STORE_FALLBACK_DELAY_MS);
    return () => {
      clearTimeout(redirect);
      clearTimeout(fallback);
    };
  }, [platform]);

  return (
    <Box
      sx={{ minHeight: "100vh", display: "flex", alignItems: "center", justifyContent: "center", background: "#000" }}
    >
      <Box
        sx={{
          display: "flex",
          flexDirection: "column",
          alignItems: "center",
          textAlign: "center",
          padding: "32px",
          maxWidth: "500px",
        }}
      >
        <Box
          sx={{
            width: 120,
            height: 120,
            margin: "0 auto 3rem",
            background: "#000",
            borderRadius: "24px",
            boxShadow: "0 8px 32px rgba(0, 0, 0, 0.3)",
            display: "flex",
            alignItems: "center",
            justifyContent: "center",
          }}
        >
          <img src={currentBrand().logoImage} alt="Plumo Logo" style={{ width: "80px", height: "auto" }} />
        </Box>
        <Typography
          variant="h4"
          sx={{ fontFamily: "inherit", fontWeight: 700, marginBottom: "16px", color: "text.primary" }}
        >
          {isPhone ? "Redirecting to Plumo..." : "Get Plumo"}
        </Typography>
        {isPhone && (
          <Typography variant="body1" sx={{ opacity: 0.9, marginBottom: "32px", color: "text.primary" }}>
            {`Redirecting to ${PLATFORM_NAMES[platform]} App Store...`}
          </Typography>
        )}
        {redirecting && isPhone && <CircularProgress color="primary" sx={{ marginBottom: "24px" }} />}
        {!redirecting && (
          <Box sx={{ marginTop: isPhone ? "32px" : "16px" }}>
            {isPhone && (
              <Typography variant="body2" sx={{ marginBottom: "16px", color: "text.secondary" }}>
                Automatic redirect not working?
              </Typography>
            )}
            <Box sx={{ display: "flex", flexWrap: "wrap", justifyContent: "center", gap: "16px" }}>
              <Button variant="contained" href={settings.appStoreUrl} startIcon={<AppleIcon />} sx={storeButtonSx}>
                Download for iOS
              </Button>
              <Button
                variant="contained"
                href={settings.googlePlayUrl}
                startIcon={<AndroidIcon />}
                sx={{ ...storeButtonSx, marginLeft: "16px" }}
              >
                Download for Android
              </Button>
            </Box>
          </Box>
        )}
      </Box>
    </Box>
  );
}
