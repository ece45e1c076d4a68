// Following a message handed to the transport until it has been sent, has
// failed for good, or the time given is up.
#pragma once

// The two roads a message takes to the transport. A message built from
// files goes through the Outbox and ends in Sent Items or Drafts; a client
// program's package stays in the store's IPM subtree root, where the
// transport leaves it after its one attempt.
enum class SendRoad { Outbox, Client };

// Exit codes of a follow.
enum : int {
    SEND_EXIT_SENT = 0,
    SEND_EXIT_FAILED = 1,
    SEND_EXIT_PENDING = 3,
};

// Looks at the message every quarter second for up to seconds of real time
// and prints "sent <key>[ Message-ID <id>]", "failed <key>" or
// "pending <key>"; the matching SEND_EXIT_* code.
int Send_Follow(int key, SendRoad road, int seconds);
// The road of a message already queued, judged by where it lives; false
// when no message of the store has that key.
bool Send_FindRoad(int key, SendRoad *road);
