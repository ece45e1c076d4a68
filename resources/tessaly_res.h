// Identifiers of the resource images, shared by the resource scripts and the
// C++ sources. Only #define lines: windres reads this file too.
//
// The style constants are for the scripts alone: C++ takes them from the
// platform headers, and defining them twice would clash there.
#ifndef TESSALY_RES_H
#define TESSALY_RES_H

#ifndef __cplusplus

#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L

#define SS_LEFT 0x0000L
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define SS_LEFTNOWORDWRAP 0x000CL
#define SS_NOPREFIX 0x0080L

#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

#endif

// UI strings.
#define IDS_APP_NAME 40269
#define IDS_VOICEMAIL_NAME 40253
// After a contact name in an address list: found by phone number, by e-mail address.
#define IDS_NAME_SUFFIX_PHONE 40876
#define IDS_NAME_SUFFIX_EMAIL 40877
// Message folders, help and canned texts: the store's new-message box and
// report box, the help topic and the quick-text file name, both formatted
// with the language code.
#define IDS_NEW_BOX_NAME 40792
#define IDS_REPORT_BOX_NAME 40793
#define IDS_HELP_TOPIC_FORMAT 40323
#define IDS_CANNED_TEXT_FORMAT 40919
#define IDS_LANGUAGE_CODE 40920
#define IDS_CHOICE_EXPIRED 40824
#define IDS_CHOICE_TOO_LARGE 40823
#define IDS_CHOICE_TOO_LARGE_SWEEP 40705

// Transport frame boxes: a forward-locked send, a send over the size limit
// (its size and the limit in KB), a message queued while the radio is off.
#define IDS_SEND_FORWARD_LOCKED 40339
#define IDS_SEND_TOO_LARGE 40395
#define IDS_RADIO_OFF_QUEUED 40497

// Incoming notifications and reports: the boxes of an unreadable push, and
// the question before a download over the other of two networks (by the
// network the phone is on now).
#define IDS_NOTIFICATION_UNREADABLE 40449
#define IDS_DELIVERY_REPORT_UNREADABLE 40451
#define IDS_READ_REPORT_UNREADABLE 40916
#define IDS_OTHER_NETWORK_ON_CDMA 41168
#define IDS_OTHER_NETWORK_ON_GSM 41169

// Dialog templates of the framework dialogs.
#define IDD_MESSAGE_OK 41173
#define IDD_MESSAGE_YESNO 41172
#define IDD_QUESTION_YESNO 362
#define IDD_CHOICE 40696

// Controls of those templates.
#define IDC_MESSAGE_TEXT 1406
#define IDC_CHOICE_PROMPT 40697
#define IDC_CHOICE_RETRIEVE 40698
#define IDC_CHOICE_KEEP 40699
#define IDC_CHOICE_DELETE 40700
#define IDC_CHOICE_LATER 40701
#define IDC_CHOICE_SKIP 1297

// Art carried by every image so that the loaders can be checked by pixels,
// and a menu of the string module with every item kind.
#define IDI_TEST 100
#define IDB_TEST 101
#define IDM_TEST 102

// Commands of the test menu.
#define IDM_TEST_OPEN 1001
#define IDM_TEST_SAVE 1002
#define IDM_TEST_CLOSE 1003
#define IDM_TEST_ZOOM_IN 1011
#define IDM_TEST_ZOOM_OUT 1012
#define IDM_TEST_ABOUT 1020

// Notification bubbles: titles, bodies, labels, buttons, menus, commands and icons.
#define IDS_BUBBLE_VOICEMAIL_TITLE 40177
#define IDS_BUBBLE_NO_ADDRESS 40257
#define IDS_BUBBLE_LABEL_FROM 40270
#define IDS_BUBBLE_LABEL_TO 40271
#define IDS_BUBBLE_NO_SUBJECT 40272
#define IDS_BUBBLE_RETRY_TITLE 40292
#define IDS_BUBBLE_DELIVERY_REPORT_TITLE 40368
#define IDS_BUBBLE_ERROR_TITLE 40384
#define IDS_BUBBLE_FAILED_TITLE 40406
#define IDS_BUBBLE_NOTIFICATION_TITLE 40414
#define IDS_BUBBLE_NOTIFICATION_TITLE_MMS 40415
#define IDS_BUBBLE_SENDING_TITLE 40419
#define IDS_BUBBLE_SENDING_TITLE_MMS 40420
#define IDS_BUBBLE_RETRIEVING_TITLE 40422
#define IDS_BUBBLE_RETRIEVING_TITLE_MMS 40423
#define IDS_BUBBLE_NEW_MESSAGE_TITLE 40438
#define IDS_BUBBLE_NEW_MESSAGE_TITLE_MMS 40439
#define IDS_BUBBLE_READ_REPORT_TITLE 40505
#define IDS_BUBBLE_BUTTON 40641
#define IDS_BUBBLE_SENT_TEXT 40646
#define IDS_BUBBLE_SEND_FAILED_TEXT 40647
#define IDS_BUBBLE_RETRIEVE_FAILED_TEXT 40648
#define IDS_BUBBLE_RETRIEVING_TEXT 40649
#define IDS_BUBBLE_SENDING_TEXT 40650
#define IDS_BUBBLE_BUTTON_CDMA 40662
#define IDS_BUBBLE_CONNECT_TEXT 40694
#define IDS_BUBBLE_CONNECT_TITLE 40695
#define IDS_BUBBLE_WARNING_TEXT 40718
#define IDS_BUBBLE_WARNING_LOW_STORAGE 40719
#define IDS_BUBBLE_WARNING_ROAMING 40726
#define IDS_BUBBLE_WARNING_REFUSED 41084
#define IDS_BUBBLE_REPORT_DATE_TIME 41093
// Requests and sweeps: a send over the size limit, the reject question and
// its refusal, the download question while roaming.
#define IDS_SEND_OVER_SIZE_LIMIT 40298
#define IDS_ASK_REJECT 40727
#define IDS_CANNOT_REJECT 40717
#define IDS_ROAMING_DOWNLOAD 40729

#define IDM_BUBBLE_PROGRESS 345
#define IDM_BUBBLE_PROGRESS_NO_CANCEL 422
#define IDM_BUBBLE_NOTIFICATION 346
#define IDM_BUBBLE_NOTIFICATIONS 357
#define IDM_BUBBLE_NOTIFICATION_MARBEK 423
#define IDM_BUBBLE_NOTIFICATION_TOLLAN 426
#define IDM_BUBBLE_MESSAGE 347
#define IDM_BUBBLE_MESSAGE_TOLLAN 427
#define IDM_BUBBLE_CONNECT 349
#define IDM_BUBBLE_VOICEMAIL 424
#define IDM_BUBBLE_REPORT 1418
#define IDM_BUBBLE_REPORTS 1419
#define IDM_BUBBLE_RETRY 40663

// Commands the bubbles send their sink.
#define ID_BUBBLE_DISMISS_ERROR 10
#define ID_BUBBLE_DISMISS_SEND_FAILED 12
#define ID_BUBBLE_DISMISS_RETRIEVE_FAILED 13
#define ID_BUBBLE_DISMISS_SENT 130
#define ID_BUBBLE_DISMISS_WARNING 142
#define ID_BUBBLE_HIDE 1370
#define ID_BUBBLE_POSTPONE 1371
#define ID_BUBBLE_CANCEL_TRANSFER 1372
#define ID_BUBBLE_RETRIEVE_NOW 1373
#define ID_BUBBLE_RETRIEVE_LATER 1374
#define ID_BUBBLE_VIEW_MESSAGES 1375
#define ID_BUBBLE_DISMISS_MESSAGES 1376
#define ID_BUBBLE_REJECT 1399
#define ID_BUBBLE_VIEW_REPORT 1420
#define ID_BUBBLE_DELETE_REPORT 1421
#define ID_BUBBLE_DISMISS_REPORT 1422
#define ID_BUBBLE_VIEW_VOICEMAIL 1490
#define ID_BUBBLE_DISMISS_VOICEMAIL 1491
#define ID_BUBBLE_HIDE_VOICEMAIL 1492
#define ID_BUBBLE_DISMISS 1493
#define ID_BUBBLE_VIEW_NOTIFICATIONS 1494
#define ID_BUBBLE_RETRY 40664
#define ID_BUBBLE_DISMISS_RETRY 40665
#define ID_BUBBLE_CONNECT 40690
#define ID_BUBBLE_NOT_NOW 40691

#define IDI_BUBBLE_NOTIFICATION 152
#define IDI_BUBBLE_SENDING 154
#define IDI_BUBBLE_RETRIEVING 155
#define IDI_BUBBLE_ERROR 312
#define IDI_BUBBLE_SEND_ERROR 313
#define IDI_BUBBLE_SENT 317
#define IDI_BUBBLE_NEW 318
#define IDI_BUBBLE_WARNING 361

// New-entry bubbles: the bodies of new messages, voice mail, notifications
// and reports (with a sender's picture: its height, the subject, the sender,
// the picture's path and the height again), the report templates by status,
// the boxes of the bubble commands, and the short commands of the body links.
#define IDS_BUBBLE_MESSAGE_PHOTO 40756
#define IDS_BUBBLE_MESSAGE_TEXT 40643
#define IDS_BUBBLE_MESSAGES_COUNT 40627
#define IDS_BUBBLE_VOICEMAIL_COUNT 41165
#define IDS_BUBBLE_NOTIFICATION_PHOTO 40761
#define IDS_BUBBLE_ROAMING_NOTE 40367
#define IDS_BUBBLE_NOTIFICATION_TEXT 40645
#define IDS_BUBBLE_NOTIFICATIONS_COUNT 40636
#define IDS_BUBBLE_REPORTS_COUNT 40805
#define IDS_REPORT_DELIVERY_EXPIRED 40798
#define IDS_REPORT_DELIVERY_RETRIEVED 40799
#define IDS_REPORT_DELIVERY_REJECTED 40800
#define IDS_REPORT_DELIVERY_DEFERRED 40801
#define IDS_REPORT_DELIVERY_UNRECOGNISED 40802
#define IDS_REPORT_READ 40803
#define IDS_REPORT_DELETED_UNREAD 40804
#define IDS_RETRIEVE_RADIO_OFF 40524
#define IDS_DOWNLOAD_CANCELLED 40911
#define IDS_DOWNLOAD_POSTPONED 40909
#define IDS_RETRY_TOO_LARGE 40706
#define ID_BUBBLE_LINK_RETRIEVE_NOW 110
#define ID_BUBBLE_LINK_RETRIEVE_LATER 111
#define ID_BUBBLE_LINK_CANCEL 120
#define ID_BUBBLE_LINK_POSTPONE 121
#define ID_BUBBLE_LINK_VIEW_MESSAGES 140
#define ID_BUBBLE_LINK_DISMISS_MESSAGES 141

#endif
