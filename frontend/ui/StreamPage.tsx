// Screen of the route "/stream".
export { StreamPage } from "./stream/StreamPage";
