// Where the session transports say that their session is over: the native
// connection failed, the signaling socket could not open, failed or was gone
// when a message had to go out, or the backend knows no route to the phone.
// The event carries the phone role the session served. What the screen does
// then is the UI's rule, which subscribes here.
import { EventEmitterBase } from "./eventEmitter";

export type SessionEndEvents = {
  /** The role ("primary" or "secondary") whose session ended. */
  ended: string;
  destroy: undefined;
};

export const sessionEnds = new EventEmitterBase<SessionEndEvents>();
