// The network a message belongs to, on a phone serving two.
#pragma once

class CMMSMessage;

// On a phone serving two networks, marks the message with the network it
// belongs to now (low half of its flags).
void Msg_StampNetwork(CMMSMessage *message);
