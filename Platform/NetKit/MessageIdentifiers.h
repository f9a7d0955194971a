#pragma once
// The kit's message identifiers: the first byte of every packet the peer
// hands to its user.
enum DefaultMessageIDTypes
{
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    // NAT punch-through: the facilitator's answer that the target is not
    // connected to it (u64 target GUID), a request to it (u64 target GUID),
    // the lost target (u64 target GUID), its instruction to punch (u64 other
    // GUID, the other's address, byte 1 for the side that started), the
    // failed and the successful punch.
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_PUNCHTHROUGH_REQUEST = 70,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_CONNECT_AT = 72,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    // The connection tester's: a NAT type detection request and its answer
    // (the kit's NAT type in the first data byte).
    ID_NAT_TYPE_DETECTION_REQUEST = 107,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
    // A public-address test of a port (u16), and the tester's answer that
    // it could not reach it.
    ID_CONNECTION_TEST_REQUEST = 253,
    ID_CONNECTION_TEST_PORT_BLOCKED = 254,
    ID_USER_PACKET_ENUM = 127
};
