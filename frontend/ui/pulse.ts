// The slow pulse of the icons on full-screen notices (maintenance, screen in
// use elsewhere, phone lost): a 1.8 s breath in size and opacity.
import { keyframes } from "@mui/material/styles";

const pulseKeyframes = keyframes`
  0%, 100% { transform: scale(1); opacity: 1; }
  50% { transform: scale(1.05); opacity: 0.7; }
`;

export const PULSE_ANIMATION = `${pulseKeyframes} 1.8s infinite`;
