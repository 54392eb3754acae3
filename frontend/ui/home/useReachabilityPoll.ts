// Asks the backend whether an announced phone is present: at once and every
// 2000 ms while there is a public IP, the entry has a private IP and it is
// recent. A failed check leaves the last answer as it was; an answer only
// counts for the phone and address it was asked for.
import { useEffect, useState } from "react";
import { checkPhoneExists } from "../../net/endpoints";

export const REACHABILITY_POLL_MS = 2000;

interface PresenceAnswer {
  askedFor: string;
  present: boolean;
}

export function useReachabilityPoll(publicIP: string | null, privateIP: string, recent: boolean): boolean {
  const [answer, setAnswer] = useState<PresenceAnswer | null>(null);
  const polling = Boolean(publicIP && privateIP && recent);
  const askedFor = `${publicIP}|${privateIP}`;

  useEffect(() => {
    if (!polling || !publicIP) return;
    let active = true;
    const check = () => {
      checkPhoneExists(publicIP, privateIP).then(
        (present) => {
          if (active) setAnswer({ askedFor, present });
        },
        (failure) => console.warn("[HomePage] presence check failed", failure),
      );
    };
    check();
    const timer = setInterval(check, REACHABILITY_POLL_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, [polling, publicIP, privateIP, askedFor]);

  return polling && answer?.askedFor === askedFor && answer.present;
}
