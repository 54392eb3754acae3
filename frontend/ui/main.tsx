// Page entry: the style sheet, then start-up into the element "root".
import "../assets/index.css";
import { startApp } from "./startApp";

startApp(document.getElementById("root")!);
