// Asks the backend whether an announced phone is present: at once and every
// 2000 ms while there is a public IP, the entry has a private IP and it is
// recent. A failed check leaves the last answer as it was; an answer only
// counts for the phone and address it was asked for.
import { useEffect, useState } from "react";
import { PHONE_PRESENCE_POLL_MS, pollPhonePresence } from "../../net/phonePresencePoll";

export const REACHABILITY_POLL_MS = PHONE_PRESENCE_POLL_MS;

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
    return pollPhonePresence(publicIP, privateIP, (present) => setAnswer({ askedFor, present }), "HomePage");
  }, [polling, publicIP, privateIP, askedFor]);

  return polling && answer?.askedFor === askedFor && answer.present;
}
