// Layout values shared by the panels of the home screen.
export const LOGO_SIZE = "clamp(160px, 18vw, 280px)";

/** Children centred both ways. */
export const CENTRED = { display: "flex", alignItems: "center", justifyContent: "center" } as const;

/** A column whose children are centred both ways. */
export const CENTRED_COLUMN = { ...CENTRED, flexDirection: "column" } as const;
