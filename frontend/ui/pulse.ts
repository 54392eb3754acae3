// The slow pulse of the icons on the blocking overlays.
import { keyframes } from "@mui/material/styles";

export const pulse = keyframes`
  0%, 100% { transform: scale(1); opacity: 1; }
  50% { transform: scale(1.05); opacity: 0.7; }
`;
