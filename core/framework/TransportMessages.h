// The messages of the transport window. Everything that happens to the
// transport reaches it as one of these, posted unless noted; other processes
// find the window by its class and post to it. In the comments: key is a
// message key, folder tag a store property tag naming a folder, entry id a
// heap entry-id record the receiver frees, message a CMMSMessage* the
// receiver does not free unless its handler says so.
#pragma once

// The kinds of transport job: what the window queues, and what
// WM_MMS_IS_JOB_QUEUED asks about.
enum TRANSPORT_JOB_TYPE {
    TRANSPORT_JOB_SEND = 1,
    TRANSPORT_JOB_RETRIEVE = 2,
    TRANSPORT_JOB_NOTIFY_RESPONSE = 3,
    TRANSPORT_JOB_READ_REPORT = 4,
    TRANSPORT_JOB_FORWARD = 5,
    TRANSPORT_JOB_REJECT = 6,
    TRANSPORT_JOB_EXPIRED = 7,
};

// The class of the transport's hidden window; the message-id queue also asks
// for an empty title.
#define MMS_TRANSPORT_WND_CLASS u"Ppc_WndCls_MainFrme"

// MM1 worker: (result, message).
#define WM_MMS_SEND_DONE 1232
#define WM_MMS_RETRIEVE_DONE 1233
// ((result << 16) | job type, message).
#define WM_MMS_NOTIFYRESP_DONE 1234
// Sent by the window to itself as a job starts, (0, 0).
#define WM_MMS_SEND_START 1235
#define WM_MMS_RETRIEVE_START 1236
#define WM_MMS_NOTIFYRESP_START 1237
// Main frame after parsing: (refused flag, message freed by the handler).
#define WM_MMS_NOTIFICATION_PARSED 1238
// (0, message freed by the handler).
#define WM_MMS_DELIVERY_REPORT_PARSED 1239
// Data connection thread: (0, 0 connected / 1 disconnected / 2 failed).
#define WM_MMS_CONNECTION_STATUS 1240
// From outside the system, no parameters.
#define WM_MMS_RESEND_PENDING 1241
#define WM_MMS_SEND_OUTBOX 1242
#define WM_MMS_START_PUSH 1248
#define WM_MMS_STOP_PUSH 1249
// Push listener: (new[] copy of the push body, freed by the handler; length).
#define WM_MMS_PUSH_RECEIVED 1251
// MM1 worker: (result, message).
#define WM_MMS_READREPORT_DONE 1253
// Sent by the window to itself, (0, 0).
#define WM_MMS_READREPORT_START 1254
// (0, message freed by the handler).
#define WM_MMS_READ_REPORT_PARSED 1255
// The read form after showing a message, (0, 0).
#define WM_MMS_MESSAGE_READ 1256
// From outside the system; answered with 1.
#define WM_MMS_IS_ALIVE 1262
// Sent by the read form: (job type, key); 1 when such a job is queued or runs.
#define WM_MMS_IS_JOB_QUEUED 1263
// The forms library when a form is created, (0, 0).
#define WM_MMS_FORM_OPENED 1264
// The main frame itself: (entry id, folder tag).
#define WM_MMS_DELETE_ENTRY 1267
// The main frame's state callbacks: (new state, 0).
#define WM_MMS_RADIO_CHANGED 1269
#define WM_MMS_ROAMING_CHANGED 1270
#define WM_MMS_CALL_STATE_CHANGED 1271
#define WM_MMS_CONNECTIONS_CHANGED 1272
// Nameless; from outside the system, answered with 0.
#define WM_MMS_RESERVED_1274 1274
// Sent by the window to itself, (0, 0).
#define WM_MMS_FORWARD_START 1275
// MM1 worker: (result, message).
#define WM_MMS_FORWARD_DONE 1276
// From outside the system, no parameters.
#define WM_MMS_REPROCESS_QUEUE 1277
#define WM_MMS_KICK_QUEUE 1278
// Sent by the window to itself when no data context is free, (0, 0).
#define WM_MMS_REQUEST_CONNECTION 1279
// The black-list editors, (0, 0).
#define WM_MMS_BLACKLIST_CHANGED 1283
// The read form or the main frame: (key, folder tag).
#define WM_MMS_REJECT_MESSAGE 1285
// The main frame, no parameters.
#define WM_MMS_ASK_REJECT 1286
// Sent by the MM1 worker: (percentage, 0).
#define WM_MMS_PROGRESS 1287
// (warning code, 0): 0 storage short, 2 roaming download blocked, 3 job
// refused by the fixed-dialling check.
#define WM_MMS_WARNING 1288
// The connection manager's notification: (connection status, 0).
#define WM_MMS_CONNECTION_STATE 1289
// Message-id queue, one per list: (copy of the newest entry id or null,
// 1 added / 0 removed).
#define WM_MMS_NEW_MESSAGE 1290
#define WM_MMS_NEW_NOTIFICATION 1295
#define WM_MMS_NEW_REPORT 1296
// (entry id, job type).
#define WM_MMS_QUEUE_JOB 1299
// (entry id, 0).
#define WM_MMS_DELETE_STORED 1302
// The read form: (key, folder tag).
#define WM_MMS_SEND_READ_REPORT 1305
// (key, result).
#define WM_MMS_FINISH_JOB 1310
// The read form: (key, folder tag).
#define WM_MMS_DELETE_MESSAGE 1311
#define WM_MMS_DELETE_NOTIFICATION 1312
#define WM_MMS_EXPIRE_NOTIFICATION 1313
// The platform's registry notification on the security policy.
#define WM_MMS_POLICY_CHANGED 1326
// Message-id queue, voice-mail list.
#define WM_MMS_NEW_VOICEMAIL 1331
// Sent by the MM1 worker before each job, (0, 0).
#define WM_MMS_WORKER_BUSY 1332
// The client API: (1 send / 0 retrieve all, key of the message to send).
#define WM_MMS_SEND_RECEIVE 1333
// The platform's registry notification on the scanned network type.
#define WM_MMS_NETWORK_TYPE_CHANGED 1334
// Sent by the main frame when a message loses its job, (0, 0).
#define WM_MMS_CLEAR_PROGRESS 1926
// Test aids, only with setting IsTestRoam; no parameters.
#define WM_MMS_TEST_ROAM_ON 1974
#define WM_MMS_TEST_ROAM_OFF 1975
// (key, folder tag).
#define WM_MMS_REPOST_NEW_MESSAGE 2002
