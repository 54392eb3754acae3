// The single store of the screen-wide flags that several components, or code
// outside the component tree, share. One slice, "ui"; code outside the tree
// dispatches on appStore directly.
import { configureStore, createSlice, type PayloadAction } from "@reduxjs/toolkit";
import { useDispatch, useSelector } from "react-redux";

export interface UiState {
  themeMode: string;
  tabID: string;
  alreadyInUse: boolean;
  secondScreenConnected: boolean;
}

const initialState: UiState = {
  themeMode: "dark",
  tabID: "",
  alreadyInUse: false,
  secondScreenConnected: false,
};

const uiSlice = createSlice({
  name: "ui",
  initialState,
  reducers: {
    setThemeMode(state, action: PayloadAction<string>) {
      state.themeMode = action.payload;
    },
    setTabID(state, action: PayloadAction<string>) {
      state.tabID = action.payload;
    },
    setAlreadyInUse(state, action: PayloadAction<boolean>) {
      state.alreadyInUse = action.payload;
    },
    setSecondScreenConnected(state, action: PayloadAction<boolean>) {
      state.secondScreenConnected = action.payload;
    },
  },
});

export const { setThemeMode, setTabID, setAlreadyInUse, setSecondScreenConnected } = uiSlice.actions;

/** A fresh store; the page uses the one appStore, tests make their own. */
export function createAppStore() {
  return configureStore({ reducer: { ui: uiSlice.reducer } });
}

export const appStore = createAppStore();

export type AppStore = typeof appStore;
export type RootState = ReturnType<AppStore["getState"]>;
export type AppDispatch = AppStore["dispatch"];

export const useAppDispatch = useDispatch.withTypes<AppDispatch>();
export const useAppSelector = useSelector.withTypes<RootState>();

export const selectThemeMode = (state: RootState) => state.ui.themeMode;
export const selectTabID = (state: RootState) => state.ui.tabID;
export const selectAlreadyInUse = (state: RootState) => state.ui.alreadyInUse;
export const selectSecondScreenConnected = (state: RootState) => state.ui.secondScreenConnected;
