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
