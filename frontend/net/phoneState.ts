// The phone's reported state as one session keeps it, and the rule by which
// the phone's "game_mode" and "connection_state" messages update it. The
// update is a pure function so that the transport only has to act on what it
// reports: a changed rotation, a change worth telling the screens about.

export const SUPPORTED_COMPANIONS = ["none", "splitscreen"] as const;

export interface PhoneState {
  role: string;
  gameMode: boolean;
  streamScreen: string;
  orientation: string;
  screenCapture: boolean;
  deviceType: string;
  resolutionW: number;
  resolutionH: number;
  layoutType: string;
  transcribing: boolean;
  deviceOS: string;
}

export function initialPhoneState(): PhoneState {
  return {
    role: "none",
    gameMode: false,
    streamScreen: "device",
    orientation: "portrait",
    screenCapture: false,
    deviceType: "phone",
    resolutionW: 0,
    resolutionH: 0,
    layoutType: "none",
    transcribing: false,
    deviceOS: "iOS",
  };
}

/** Fields whose change is announced to the screens; `deviceOS` is only stored. */
const ANNOUNCED_FIELDS: readonly (keyof PhoneState)[] = [
  "gameMode",
  "orientation",
  "screenCapture",
  "deviceType",
  "streamScreen",
  "resolutionW",
  "resolutionH",
  "layoutType",
  "transcribing",
  "role",
];

export interface PhoneStateUpdate {
  state: PhoneState;
  /** `orientation` or `screenCapture` changed: the picture must be turned anew. */
  rotationChanged: boolean;
  /** A field that the screens show changed. */
  announce: boolean;
}

/**
 * Applies the JSON text of a phone-state message to `previous`. Returns null,
 * leaving the state as it was, when the text is not a JSON object.
 */
export function updatePhoneState(previous: PhoneState, data: string): PhoneStateUpdate | null {
  const reported = parseObject(data);
  if (!reported) return null;
  const defaults = initialPhoneState();
  // A missing, null, false, zero or empty value stands for the default, and
  // so does a value of another type than the field's.
  const orDefault = <K extends keyof PhoneState>(key: K): PhoneState[K] =>
    typeof reported[key] === typeof defaults[key] ? ((reported[key] || defaults[key]) as PhoneState[K]) : defaults[key];
  const layoutType = reported.layoutType;
  const state: PhoneState = {
    role: orDefault("role"),
    gameMode: orDefault("gameMode"),
    streamScreen: orDefault("streamScreen"),
    orientation: orDefault("orientation"),
    screenCapture: orDefault("screenCapture"),
    deviceType: orDefault("deviceType"),
    resolutionW: orDefault("resolutionW"),
    resolutionH: orDefault("resolutionH"),
    layoutType: isSupportedCompanion(layoutType) ? layoutType : previous.layoutType,
    transcribing: orDefault("transcribing"),
    deviceOS: orDefault("deviceOS"),
  };
  return {
    state,
    rotationChanged: state.orientation !== previous.orientation || state.screenCapture !== previous.screenCapture,
    announce: ANNOUNCED_FIELDS.some((key) => state[key] !== previous[key]),
  };
}

function isSupportedCompanion(value: unknown): value is string {
  return (SUPPORTED_COMPANIONS as readonly unknown[]).includes(value);
}

function parseObject(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}
