// One PDU of every MM1 kind, each with every field its kind carries.
#pragma once

#include <string>
#include <vector>

#include "MmsPdu.h"

// Builds the sample PDUs that the decode and round-trip tests share. EveryKind() fills one
// mms::Pdu per message kind with the help of the small text, address and octet builders, and pairs
// it with a name the tests use for tracing. RelatedType() and RelatedBody() give the Content-Type
// and the multipart octets of the two kinds that carry a body, so their values must agree. Results
// are returned by value, and a test may change its copy without affecting another.
struct PduCase {
    const char *name;
    mms::Pdu pdu;
};

// Leaves the charset absent, which compares unequal to a charset that is present, even one of 0.
inline mms::EncodedText Plain(const std::string &text)
{
    return mms::EncodedText{text, std::nullopt};
}

// The bytes are stored unconverted, so the caller must pass them already encoded in the charset
// that mibenum names.
inline mms::EncodedText InCharset(const std::string &bytes, uint32_t mibenum)
{
    return mms::EncodedText{bytes, mibenum};
}

inline mms::FromValue Address(const std::string &text)
{
    // False marks an address that is present. The other form, true with an empty text, leaves the
    // address for the centre to insert.
    return mms::FromValue{false, Plain(text)};
}

inline wsp::Bytes Octets(const std::string &text)
{
    return wsp::Bytes(text.begin(), text.end());
}

// A multipart/related body: a SMIL root and a picture.
inline wsp::Bytes RelatedBody()
{
    // The entries below hold only a pointer and a length, so both strings have to outlive the
    // EncodeMultipart call.
    static const std::string smil = "<smil><body><par><img src=\"a.jpg\"/></par></body></smil>";
    // The explicit length keeps the NUL octets inside the data. Built from the pointer alone, the
    // string would end after the fourth octet. The round-trip test expects these 14 octets back.
    static const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\xD9", 14);
    wsp::MultipartEntry root;
    root.type.media = "application/smil";
    // Must equal the start parameter in RelatedType(), which is how a multipart/related type
    // points to its root part.
    root.contentId = "<mms.smil>";
    root.contentLocation = "mms.smil";
    root.data = {reinterpret_cast<const uint8_t *>(smil.data()), smil.size()};
    wsp::MultipartEntry picture;
    picture.type.media = "image/jpeg";
    picture.type.name = "a.jpg";
    // The same name as the img src in the SMIL, which ties the picture to the slide.
    picture.contentLocation = "a.jpg";
    picture.data = {reinterpret_cast<const uint8_t *>(jpeg.data()), jpeg.size()};
    wsp::Encoder out;
    wsp::EncodeMultipart(out, {root, picture});
    return out.Data();
}

// Describes the body from RelatedBody(): type repeats the media type of the root part and start
// repeats its Content-ID. Change them together.
inline wsp::ContentType RelatedType()
{
    wsp::ContentType type;
    type.media = "application/vnd.wap.multipart.related";
    type.type = "application/smil";
    type.start = "<mms.smil>";
    return type;
}

// The order is part of the contract: PduRoundTripTest.cpp picks the send request as [0], the
// delivery report as [6] and the forward request as [9]. Put new cases at the end, or adjust those
// indexes.
inline std::vector<PduCase> EveryKind()
{
    std::vector<PduCase> cases;

    mms::Pdu send;
    send.messageType = mms::kSendReq;
    send.transactionId = "T-send-1";
    send.date = 1714557600;
    // No address is given, so the field goes out as the insert-address token alone, the octets 89
    // 01 81.
    send.from = mms::FromValue{true, {}};
    send.to = {Plain("+15550002/TYPE=PLMN"), Plain("+15550003/TYPE=PLMN"), Plain("jane@example.com")};
    send.cc = {Plain("+15550004/TYPE=PLMN")};
    send.bcc = {Plain("10.0.0.1/TYPE=IPv4")};
    // The text starts with octet 0xC3. A text whose first octet is 0x80 or above needs a Quote
    // (0x7F) in front on the wire, and the reader must take it off again for the values to match.
    send.subject = InCharset("\xC3\x89t\xC3\xA9 \xE2\x82\xAC", mms::kMibUtf8);
    send.messageClass = mms::ClassValue{0x80, {}};
    // True means relative: 604800 seconds are seven days. The delivery time below is absolute, so
    // this PDU has both forms.
    send.expiry = mms::TimeValue{true, 604800};
    send.deliveryTime = mms::TimeValue{false, 1714560000};
    send.priority = 0x82;
    send.senderVisibility = 0x80;
    send.deliveryReport = mms::kYes;
    send.readReport = mms::kNo;
    send.applicId = "com.example.app";
    send.replyApplicId = "com.example.reply";
    send.contentType = RelatedType();
    send.body = RelatedBody();
    cases.push_back({"m-send-req", send});

    mms::Pdu sendConf;
    sendConf.messageType = mms::kSendConf;
    sendConf.transactionId = "T-send-1";
    sendConf.responseStatus = 0xE4;
    // With the charset octet and the closing NUL, the 28 text octets make a value of 30, the most
    // a one-octet length can hold. One more would need the 0x1F form with a uintvar.
    sendConf.responseText = InCharset("Nachricht nicht gefunden: \xC3\xBC", mms::kMibUtf8);
    sendConf.messageId = "msg-0001@mmsc";
    cases.push_back({"m-send-conf", sendConf});

    mms::Pdu notification;
    notification.messageType = mms::kNotificationInd;
    notification.transactionId = "T-notify-7";
    notification.from = Address("+15550001/TYPE=PLMN");
    notification.subject = Plain("Holiday pictures");
    notification.deliveryReport = mms::kYes;
    notification.messageClass = mms::ClassValue{0x81, {}};
    // Above 2147483647 but below 4294967296, so a reader that kept the size in a signed 32-bit
    // integer would not return it.
    notification.messageSize = 3000000000ULL;
    // The seven days of the send request as an absolute time: 1714557600 + 604800.
    notification.expiry = mms::TimeValue{false, 1715162400};
    notification.contentLocation = "http://127.0.0.1:8080/mms/m/0001";
    notification.applicId = "com.example.app";
    notification.replyApplicId = "com.example.reply";
    cases.push_back({"m-notification-ind", notification});

    mms::Pdu notifyResp;
    notifyResp.messageType = mms::kNotifyRespInd;
    notifyResp.transactionId = "T-notify-7";
    // Versions set here and in the retrieve and acknowledge cases must survive as given; the other
    // kinds leave the version to the writer.
    notifyResp.version = 0x90;
    notifyResp.status = 0x83;
    notifyResp.reportAllowed = mms::kYes;
    cases.push_back({"m-notifyresp-ind", notifyResp});

    mms::Pdu retrieve;
    retrieve.messageType = mms::kRetrieveConf;
    retrieve.transactionId = "T-ack-3";
    retrieve.version = 0x91;
    retrieve.messageId = "msg-0001@mmsc";
    retrieve.date = 1714557600;
    // An address with a charset nests one length-prefixed value in another: the charset text has
    // its own length inside the From value.
    retrieve.from = mms::FromValue{false, InCharset("+15550001/TYPE=PLMN", mms::kMibUtf8)};
    retrieve.to = {Plain("+15550002/TYPE=PLMN"), Plain("+15550003/TYPE=PLMN")};
    retrieve.cc = {Plain("+15550004/TYPE=PLMN")};
    // UCS-2, whose text holds NUL octets.
    retrieve.subject = InCharset(std::string("\x00\xE9\x00t\x00\xE9", 6), mms::kMibUcs2);
    // A class given as text has 0 in the token's place; the send request uses a token and an empty
    // text.
    retrieve.messageClass = mms::ClassValue{0, "Private"};
    retrieve.priority = 0x80;
    retrieve.deliveryReport = mms::kNo;
    retrieve.readReport = mms::kYes;
    retrieve.retrieveStatus = 0x80;
    retrieve.retrieveText = Plain("Ok");
    retrieve.applicId = "com.example.app";
    retrieve.replyApplicId = "com.example.reply";
    retrieve.contentType = RelatedType();
    retrieve.body = RelatedBody();
    cases.push_back({"m-retrieve-conf", retrieve});

    mms::Pdu acknowledge;
    acknowledge.messageType = mms::kAcknowledgeInd;
    acknowledge.transactionId = "T-ack-3";
    acknowledge.version = 0x92;
    acknowledge.reportAllowed = mms::kNo;
    cases.push_back({"m-acknowledge-ind", acknowledge});

    mms::Pdu delivery;
    delivery.messageType = mms::kDeliveryInd;
    delivery.messageId = "msg-0001@mmsc";
    delivery.to = {Plain("+15550002/TYPE=PLMN")};
    delivery.date = 1714558000;
    delivery.status = 0x81;
    cases.push_back({"m-delivery-ind", delivery});

    mms::Pdu readRec;
    readRec.messageType = mms::kReadRecInd;
    readRec.messageId = "msg-0001@mmsc";
    readRec.to = {Plain("+15550001/TYPE=PLMN")};
    readRec.from = mms::FromValue{true, {}};
    readRec.date = 1714559000;
    readRec.readStatus = 0x80;
    cases.push_back({"m-read-rec-ind", readRec});

    // Starts as a copy of the read-rec case, so message id, recipient and date are shared. Only
    // the lines below differ, and a change to readRec reaches this case too.
    mms::Pdu readOrig = readRec;
    readOrig.messageType = mms::kReadOrigInd;
    readOrig.from = Address("+15550002/TYPE=PLMN");
    readOrig.readStatus = 0x81;
    cases.push_back({"m-read-orig-ind", readOrig});

    mms::Pdu forward;
    forward.messageType = mms::kForwardReq;
    forward.transactionId = "T-fwd-9";
    forward.date = 1714560000;
    forward.from = mms::FromValue{true, {}};
    forward.to = {Plain("+15550005/TYPE=PLMN"), Plain("joe@example.org")};
    forward.cc = {Plain("+15550006/TYPE=PLMN")};
    forward.bcc = {Plain("+15550007/TYPE=PLMN")};
    // Absolute expiry with a relative delivery time, the reverse of the send request, so both
    // fields are covered in both forms.
    forward.expiry = mms::TimeValue{false, 1715164800};
    forward.deliveryTime = mms::TimeValue{true, 3600};
    forward.reportAllowed = mms::kYes;
    forward.deliveryReport = mms::kYes;
    forward.readReport = mms::kYes;
    forward.contentLocation = "http://127.0.0.1:8080/mms/m/0001";
    cases.push_back({"m-forward-req", forward});

    mms::Pdu forwardConf;
    forwardConf.messageType = mms::kForwardConf;
    forwardConf.transactionId = "T-fwd-9";
    forwardConf.responseStatus = 0x80;
    // No charset here, so the field that m-send-conf fills with a charset text is covered in its
    // bare form as well.
    forwardConf.responseText = Plain("Forwarded");
    forwardConf.messageId = "msg-0002@mmsc";
    cases.push_back({"m-forward-conf", forwardConf});

    return cases;
}
