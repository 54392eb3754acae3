// What the pairing panel imports: the grant request and the watcher that keeps
// a grant current.
export {
  issuePairGrant,
  pairGrantRefreshDelaySeconds,
  type PairGrant,
  PAIR_GRANT_MIN_DELAY_MS,
  PAIR_GRANT_REFRESH_MARGIN_S,
} from "./pairGrantIssue";
export { usePairGrant, type PairGrantState } from "./usePairGrant";
