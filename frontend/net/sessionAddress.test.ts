import { describe, expect, it } from "vitest";
import { buildSessionAddress } from "./sessionAddress";

const params = {
  backendHost: "cast.example.test",
  deviceID: "Mozilla/5.0 (X11; Linux x86_64) Plumo",
  publicIP: "203.0.113.9",
  publicIPv6: "",
  privateIP: "192.168.1.20",
  details: "eyJzY3JlZW4+Ijoi/w==",
  screenIP: "AbC123xyZ789",
  token: "t&k=1",
  roomId: "room 7",
  role: "primary",
};

describe("session address", () => {
  it("form-encodes the query in the backend's parameter order", () => {
    expect(buildSessionAddress(params)).toBe(
      "wss://cast.example.test/v2/castscreen?sessionId=screen" +
        "&deviceID=Mozilla%2F5.0+%28X11%3B+Linux+x86_64%29+Plumo" +
        "&publicIP=203.0.113.9&publicIPv6=&privateIP=192.168.1.20" +
        "&details=eyJzY3JlZW4%2BIjoi%2Fw%3D%3D&screenIP=AbC123xyZ789" +
        "&token=t%26k%3D1&room_id=room+7&role=primary",
    );
  });

  it("round-trips every value through the address", () => {
    const query = new URL(buildSessionAddress(params)).searchParams;
    expect(query.get("details")).toBe(params.details);
    expect(query.get("deviceID")).toBe(params.deviceID);
    expect(query.get("token")).toBe(params.token);
  });
});
