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

#define ES_MULTILINE 0x0004L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define SS_BITMAP 0x000EL
#define SS_NOTIFY 0x0100L
#define BS_AUTORADIOBUTTON 0x0009L

// The slide dialogs' lists.
#define WS_VSCROLL 0x00200000L
#define CBS_DROPDOWNLIST 0x0003L

// The appointment and task picker's pickers and list.
#define DTS_SHORTDATEFORMAT 0x0000L
#define DTS_TIMEFORMAT 0x0009L
#define LVS_REPORT 0x0001L
#define LVS_SINGLESEL 0x0004L
#define LVS_SHOWSELALWAYS 0x0008L
#define LVS_NOCOLUMNHEADER 0x4000L

// The picture details page: read-only values, the keys reaching into the page.
#define ES_READONLY 0x0800L
#define WS_EX_CONTROLPARENT 0x00010000L

// The add-favourite dialog's folder list, sorted as it is filled.
#define CBS_SORT 0x0100L
// The wallpaper dialog's transparency box: digits only.
#define ES_NUMBER 0x2000L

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
// Heads of a reply's and a forward's subject.
#define IDS_REPLY_PREFIX 40273
#define IDS_FORWARD_PREFIX 40274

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
#define IDB_TEST 29999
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

// Job outcomes: the texts of the error table (by the failure the protocol
// library or the network reported) and the CDMA retry texts.
#define IDS_ERROR_RETRIEVE_NO_SPACE 40464
#define IDS_ERROR_SEND_NO_SPACE 40471
#define IDS_ERROR_BAD_MESSAGE 40534
#define IDS_ERROR_CONNECTION_LOST 40535
#define IDS_ERROR_GENERAL 40536
#define IDS_ERROR_STATUS_100 40538
#define IDS_ERROR_STATUS_101 40539
#define IDS_ERROR_STATUS_102 40540
#define IDS_ERROR_STATUS_200 40541
#define IDS_ERROR_STATUS_201 40542
#define IDS_ERROR_STATUS_202 40543
#define IDS_ERROR_STATUS_210 40544
#define IDS_ERROR_STATUS_211 40545
#define IDS_ERROR_STATUS_212 40546
#define IDS_ERROR_STATUS_213 40547
#define IDS_ERROR_STATUS_214 40548
#define IDS_ERROR_STATUS_215 40549
#define IDS_ERROR_STATUS_216 40550
#define IDS_ERROR_STATUS_218 40552
#define IDS_ERROR_STATUS_219 40553
#define IDS_ERROR_STATUS_230 40554
#define IDS_ERROR_STATUS_231 40555
#define IDS_ERROR_STATUS_232 40556
#define IDS_ERROR_STATUS_233 40557
#define IDS_ERROR_STATUS_234 40558
#define IDS_ERROR_STATUS_235 40559
#define IDS_ERROR_STATUS_236 40560
#define IDS_ERROR_STATUS_237 40561
#define IDS_ERROR_STATUS_238 40562
#define IDS_ERROR_STATUS_239 40563
#define IDS_ERROR_STATUS_240 40564
#define IDS_ERROR_STATUS_241 40565
#define IDS_ERROR_STATUS_242 40566
#define IDS_ERROR_STATUS_243 40567
#define IDS_ERROR_STATUS_244 40568
#define IDS_ERROR_STATUS_245 40569
#define IDS_ERROR_STATUS_246 40570
#define IDS_ERROR_STATUS_300 40571
#define IDS_ERROR_STATUS_301 40572
#define IDS_ERROR_STATUS_302 40573
#define IDS_ERROR_STATUS_303 40574
#define IDS_ERROR_STATUS_310 40575
#define IDS_ERROR_STATUS_311 40576
#define IDS_ERROR_STATUS_313 40577
#define IDS_ERROR_STATUS_314 40578
#define IDS_ERROR_STATUS_315 40579
#define IDS_ERROR_STATUS_316 40580
#define IDS_ERROR_STATUS_342 40581
#define IDS_ERROR_STATUS_344 40582
#define IDS_ERROR_STATUS_400 40583
#define IDS_ERROR_STATUS_401 40584
#define IDS_ERROR_STATUS_402 40585
#define IDS_ERROR_STATUS_403 40586
#define IDS_ERROR_STATUS_404 40587
#define IDS_ERROR_STATUS_405 40588
#define IDS_ERROR_STATUS_406 40589
#define IDS_ERROR_STATUS_407 40590
#define IDS_ERROR_STATUS_408 40591
#define IDS_ERROR_STATUS_409 40592
#define IDS_ERROR_STATUS_411 40594
#define IDS_ERROR_SERVICE_DENIED 40595
#define IDS_ERROR_FORMAT_CORRUPT 40596
#define IDS_ERROR_ADDRESS_UNRESOLVED 40597
#define IDS_ERROR_NOT_FOUND 40598
#define IDS_ERROR_CONTENT_REFUSED 40599
#define IDS_ERROR_REPLY_CHARGING 40600
#define IDS_ERROR_OTHER_PERMANENT 40601
#define IDS_ERROR_STATUS_600 40602
#define IDS_ERROR_STATUS_601 40603
#define IDS_ERROR_STATUS_602 40604
#define IDS_ERROR_STATUS_603 40605
#define IDS_ERROR_STATUS_604 40606
#define IDS_ERROR_STATUS_605 40607
#define IDS_ERROR_STATUS_606 40608
#define IDS_ERROR_STATUS_607 40609
#define IDS_ERROR_STATUS_608 40610
#define IDS_ERROR_STATUS_609 40611
#define IDS_ERROR_STATUS_610 40612
#define IDS_ERROR_STATUS_611 40613
#define IDS_ERROR_STATUS_612 40614
#define IDS_ERROR_STATUS_613 40615
#define IDS_ERROR_STATUS_614 40616
#define IDS_ERROR_STATUS_412 40618
#define IDS_ERROR_STATUS_413 40619
#define IDS_ERROR_STATUS_414 40620
#define IDS_ERROR_STATUS_415 40621
#define IDS_ERROR_STATUS_416 40622
#define IDS_ERROR_PERMANENT_FAILURE 40623
#define IDS_ERROR_CDMA_NO_SERVICE 40657
#define IDS_ERROR_CDMA_RETRY 40658
#define IDS_ERROR_CDMA_NOT_SUBSCRIBED 40659
#define IDS_ERROR_CDMA_AUTHENTICATION 40660
#define IDS_ERROR_CDMA_BLOCKED 40661
#define IDS_ERROR_CDMA_ATTEMPTS_USED 40666
#define IDS_ERROR_TRANSIENT_FAILURE 40826
#define IDS_ERROR_TRANSIENT_ADDRESS 40827
#define IDS_ERROR_TRANSIENT_NOT_FOUND 40828
#define IDS_ERROR_TRANSIENT_NETWORK 40829
#define IDS_ERROR_STATUS_655 40830
#define IDS_ERROR_STATUS_654 40831
#define IDS_ERROR_STATUS_656 40832
#define IDS_ERROR_STATUS_657 40833
#define IDS_ERROR_STATUS_658 40834
#define IDS_ERROR_STATUS_659 40835
#define IDS_ERROR_STATUS_660 40836
#define IDS_ERROR_STATUS_661 40837
#define IDS_ERROR_STATUS_662 40838
#define IDS_ERROR_STATUS_663 40839
#define IDS_ERROR_STATUS_664 40840
#define IDS_ERROR_STATUS_665 40841
#define IDS_ERROR_STATUS_666 40842
#define IDS_ERROR_STATUS_667 40843
#define IDS_ERROR_STATUS_750 40844
#define IDS_ERROR_STATUS_751 40845
#define IDS_ERROR_STATUS_752 40846
#define IDS_ERROR_STATUS_753 40847
#define IDS_ERROR_STATUS_754 40848
#define IDS_ERROR_STATUS_755 40849

// ---- The forms library -------------------------------------------------------

// Sizes, recurrence texts and the fonts the resource module may set.
#define IDS_SIZE_KB 40850
#define IDS_SIZE_MB 40918
#define IDS_FONT_FACE_NORMAL 40921
#define IDS_FONT_FACE_SECOND 40922
#define IDS_FONT_SIZE_NORMAL 40923
#define IDS_FONT_SIZE_SECOND 40924
#define IDS_RECUR_NONE 41049
#define IDS_RECUR_DAILY 41050
#define IDS_RECUR_WEEKLY 41051
#define IDS_RECUR_MONTHLY 41052
#define IDS_RECUR_YEARLY 41053
#define IDS_DAY_SUNDAY 41054     // to 41060 Saturday
#define IDS_MONTH_JANUARY 41061  // to 41072 December

// The file-exists question.
#define IDD_FILE_EXISTS 319
#define IDC_FILE_EXISTS_TEXT 1321
#define IDC_FILE_EXISTS_KEEP 1326
#define IDC_FILE_EXISTS_REPLACE 1329
#define IDC_FILE_EXISTS_CANCEL 1297

// The forms' context menus: popups by position; 13 a phone number, 14 an
// e-mail address, 15 a web link.
#define IDM_FORMS_CONTEXT 252
#define IDM_LINK_CALL 40421
#define IDM_LINK_NEW_CONTACT 40424
#define IDM_LINK_OPEN 40455
#define IDM_LINK_BLACK_LIST 40495
#define IDM_LINK_EXISTING_CONTACT 40635
#define IDM_LINK_SMS 40683
#define IDM_LINK_MMS 40684
#define IDM_LINK_VOICE_MAIL 40685
#define IDM_LINK_EMAIL 40686
#define IDM_LINK_FAVOURITES 40758

// Placeholder icons of media without a picture of their own.
#define IDI_MEDIA_PICTURE 166
#define IDI_MEDIA_VIDEO_OTHER_SELECTED 167
#define IDI_MEDIA_VIDEO_PLAYABLE_SELECTED 168
#define IDI_MEDIA_VIDEO_NO_FRAME 169
#define IDI_MEDIA_SVG 325
#define IDI_MEDIA_VIDEO_PLAYABLE 371
#define IDI_MEDIA_VIDEO_OTHER 372

// The player toolbar's strip of 16 x 16 images (32 x 32 in the 480 x 640
// library), 0xC0C0C0 transparent.
#define IDB_PLAYER_STRIP 101

// The player's tooltips, the emoticon picker's title.
#define IDS_EMOTICON_TITLE 40293
#define IDS_TIP_PREVIOUS 40313
#define IDS_TIP_NEXT 40314
#define IDS_TIP_PLAY 40510
#define IDS_TIP_PAUSE 40511
#define IDS_TIP_STOP 40518
#define IDS_TIP_FULL_SCREEN 40692

// A blank full-screen dialog that the pickers and viewers fill with their own
// controls.
#define IDD_BLANK_FULLSCREEN 208
// The full-screen video player: blank, the video view fills it.
#define IDD_VIDEO_FULLSCREEN 210

// Whether a video without pictures goes into the message as a sound.
#define IDD_SOUND_ONLY_VIDEO 1436
#define IDC_SOUND_ONLY_VIDEO_TEXT 1438
#define IDC_SOUND_ONLY_VIDEO_YES 1437

// The emoticon picker's soft keys.
#define IDM_EMOTICON_PICKER 40736
#define IDM_PICKER_SELECT 40092
#define IDM_PICKER_CANCEL 40151

// The black-list entry dialog: the name and address of a sender to block,
// its Done / Cancel soft keys and what it says about the entry.
#define IDD_BLACKLIST_ENTRY 329
#define IDC_BLACKLIST_NAME_LABEL 1332
#define IDC_BLACKLIST_NAME 1343
#define IDC_BLACKLIST_ADDRESS_LABEL 1344
#define IDC_BLACKLIST_ADDRESS 1345
#define IDM_BLACKLIST_ENTRY 260
#define IDM_BLACKLIST_DONE 40653
#define IDM_BLACKLIST_CANCEL 40651
#define IDS_BLACKLIST_NO_ADDRESS 40487
#define IDS_BLACKLIST_BAD_EMAIL 40488
#define IDS_BLACKLIST_BAD_NUMBER 40489
#define IDS_BLACKLIST_LISTED 40687
#define IDS_BLACKLIST_NO_NAME 40688
#define IDS_BLACKLIST_NEW_NAME 40945

// The read side's refusals: a link of received content that opens nothing
// (a format taking the link's target), a file of a type the shell would run.
#define IDS_LINK_REFUSED 40943
#define IDS_FILE_TYPE_REFUSED 40944
// The template store: the blank entry's name and the index file name, a
// format taking the language code.
#define IDS_TEMPLATE_CUSTOM_NAME 40359
#define IDS_TEMPLATE_INDEX_FORMAT 40797
// Message texts: the details summary's labels (sender and To are the
// bubbles' 40270 and 40271), the quick-text answers, and the shown values of
// an appointment's or task's numbered fields.
#define IDS_DETAILS_CC 40349
#define IDS_DETAILS_BCC 40350
#define IDS_DETAILS_SUBJECT 40950
#define IDS_DETAILS_TEXT 40951
#define IDS_QUICKTEXT_EXISTS 40385
#define IDS_QUICKTEXT_ADDED 40445
#define IDS_PIM_BUSY_FREE 41034  // to 41037 out of office
#define IDS_PIM_YES 41038
#define IDS_PIM_NO 41039
#define IDS_PIM_SENSITIVITY_NORMAL 41040  // to 41043 confidential
#define IDS_PIM_COMPLETE_YES 41044
#define IDS_PIM_COMPLETE_NO 41045
#define IDS_PIM_IMPORTANCE_LOW 41046  // to 41048 high

// The slide layout chooser: templates for portrait and landscape, the
// preview area (never shown; its rectangle is painted), the heading and the
// note, the four choices with their preview images in the resolution
// library, their texts and the title.
#define IDD_SLIDE_LAYOUT 381
#define IDD_SLIDE_LAYOUT_LANDSCAPE 386
#define IDC_LAYOUT_PREVIEW 1443
#define IDC_LAYOUT_HEADING 40866
#define IDC_LAYOUT_NOTE 40867
#define IDC_LAYOUT_TEXT_TOP 40868
#define IDC_LAYOUT_TEXT_BOTTOM 40869
#define IDC_LAYOUT_TEXT_LEFT 40870
#define IDC_LAYOUT_TEXT_RIGHT 40871
#define IDB_LAYOUT_TEXT_TOP 382
#define IDB_LAYOUT_TEXT_BOTTOM 383
#define IDB_LAYOUT_TEXT_LEFT 384
#define IDB_LAYOUT_TEXT_RIGHT 385
#define IDS_LAYOUT_HEADING 40958
#define IDS_LAYOUT_NOTE 40959
#define IDS_LAYOUT_TEXT_LEFT 40960
#define IDS_LAYOUT_TEXT_RIGHT 40961
#define IDS_LAYOUT_TEXT_TOP 40962
#define IDS_LAYOUT_TEXT_BOTTOM 40963
#define IDS_LAYOUT_TITLE 41122

// The picture resize dialog: its template and soft keys (insert, resize,
// cancel), lists, labels and texts; the resolutions and qualities offered,
// the message's size against the limit (two "%d"), the picture's kind.
#define IDD_IMAGE_RESIZE 377
#define IDM_IMAGE_RESIZE 378
#define IDM_RESIZE_INSERT 40092
#define IDM_RESIZE_RESIZE 1430
#define IDM_RESIZE_CANCEL 1143
#define IDC_RESIZE_RESOLUTION 1426
#define IDC_RESIZE_QUALITY 1427
#define IDC_RESIZE_QUALITY_LABEL 1428
#define IDC_RESIZE_RESOLUTION_LABEL 1429
#define IDC_RESIZE_MESSAGE_LABEL 1431
#define IDC_RESIZE_PICTURE_LABEL 1432
#define IDC_RESIZE_SIZE_LABEL 1433
#define IDC_RESIZE_KIND 1434
#define IDC_RESIZE_PICTURE_SIZE 1440
#define IDC_RESIZE_MESSAGE_SIZE 40926
#define IDS_RESIZE_160X120 40303
#define IDS_RESIZE_320X240 40304
#define IDS_RESIZE_640X480 40305
#define IDS_RESIZE_1024X768 40807
#define IDS_RESIZE_1280X1024 40678
#define IDS_RESIZE_OWN_SIZE 40306
#define IDS_QUALITY_LOW 40286
#define IDS_QUALITY_MEDIUM 40287
#define IDS_QUALITY_HIGH 40288
#define IDS_RESIZE_MESSAGE_SIZE 40812
#define IDS_RESIZE_KIND_JPEG 40814
#define IDS_RESIZE_KIND_OTHER 40815

// The compose header pane: template 204, and 205 on the 480 x 640 and
// 480 x 800 layouts. Rows from the top: Bcc, Cc, To (EDITs with their label
// areas, whose ids are also the commands that choose recipients), the
// subject with its label and the attachments button, the alpha-tag line
// (a format with one "%s"); three further labels.
#define IDD_COMPOSE_HEADER 204
#define IDD_COMPOSE_HEADER_LARGE 205
#define IDC_HEADER_TO 1274
#define IDC_HEADER_CC 1276
#define IDC_HEADER_BCC 1278
#define IDC_HEADER_SUBJECT 1280
#define IDC_HEADER_TO_LABEL 1282
#define IDC_HEADER_CC_LABEL 1284
#define IDC_HEADER_BCC_LABEL 1286
#define IDC_HEADER_SUBJECT_LABEL 1292
#define IDC_HEADER_ATTACHMENTS 1350
#define IDC_HEADER_ALPHA_TAG 1369
#define IDC_HEADER_LABEL_FIRST 1077
#define IDC_HEADER_LABEL_SECOND 1319
#define IDC_HEADER_LABEL_THIRD 1320
// The attachments button's picture, in the resolution library.
#define IDB_HEADER_ATTACHMENTS 335
// The attachments button's context menu: sub-menu 17 of IDM_FORMS_CONTEXT.
#define IDM_FORMS_CONTEXT_ATTACHMENTS 17
#define IDM_HEADER_ATTACHMENTS 40515
#define IDM_HEADER_REMOVE_ATTACHMENTS 40514
// What the pane says: over the recipient limit on save or send (plain, and
// for the voice-mail type), the limit reached while adding (the same two),
// an invalid typed recipient, the question before removing attachments.
#define IDS_HEADER_OVER_LIMIT 40396
#define IDS_HEADER_LIMIT_REACHED 40401
#define IDS_HEADER_REMOVE_ATTACHMENTS 40522
#define IDS_HEADER_INVALID_RECIPIENT 40755
#define IDS_HEADER_VOICEMAIL_LIMIT_REACHED 41141
#define IDS_HEADER_VOICEMAIL_OVER_LIMIT 41142

// The message kind pane: two choices and a button the soft keys replace;
// its soft keys OK and Cancel.
#define IDD_COMPOSE_KIND 1380
#define IDC_KIND_VIDEO 1382
#define IDC_KIND_MULTIMEDIA 1383
#define IDC_KIND_BUTTON 1384
#define IDM_COMPOSE_KIND 261
#define IDM_KIND_OK 40655

// The slide timing dialog: its template, strip title and soft keys (add
// slide; delete, later, earlier and the media's length in the popup, which
// is also sub-menu 8 of the forms' context menu); its images: a slide
// without picture, the sound mark, and the arrows (greyed increase,
// decrease, greyed decrease, increase).
#define IDD_SLIDE_TIMING 218
#define IDS_SLIDE_TIMING_TITLE 40268
#define IDM_SLIDE_TIMING 256
#define IDM_SLIDE_ADD 40094
#define IDM_SLIDE_DELETE 40095
#define IDM_SLIDE_LATER 40096
#define IDM_SLIDE_EARLIER 40097
#define IDM_SLIDE_MEDIA_LENGTH 40498
#define IDB_SLIDE_NO_PICTURE 105
#define IDB_SLIDE_SOUND_MARK 106
#define IDB_SPIN_INCREASE_OFF 112
#define IDB_SPIN_DECREASE 113
#define IDB_SPIN_DECREASE_OFF 114
#define IDB_SPIN_INCREASE 115

// The voice-message panel: the status line by state (empty, recording,
// playing, paused, stopped) and its images in the resolution library: the
// record button (ready, recording, unavailable), stop (ready, unavailable),
// play (ready, playing, unavailable), the status icon and the band behind
// the progress line.
#define IDS_VOICE_STATE_EMPTY 41085
#define IDS_VOICE_STATE_RECORDING 41086
#define IDS_VOICE_STATE_PLAYING 41087
#define IDS_VOICE_STATE_PAUSED 41088
#define IDS_VOICE_STATE_STOPPED 41089
#define IDB_VOICE_RECORD 172
#define IDB_VOICE_STOP 173
#define IDB_VOICE_PLAY 174
#define IDB_VOICE_RECORDING 175
#define IDB_VOICE_PLAYING 177
#define IDB_VOICE_RECORD_OFF 178
#define IDB_VOICE_PLAY_OFF 179
#define IDB_VOICE_STOP_OFF 180
#define IDB_VOICE_STATUS 181
#define IDB_VOICE_BAND 182

// What a forward asks about DRM-protected parts: usable ones, some parts
// that may not be forwarded, all of them.
#define IDS_FORWARD_DRM_USABLE 40372
#define IDS_FORWARD_SOME_LOCKED 40751
#define IDS_FORWARD_ALL_LOCKED 40752

// Creation-mode refusals and warnings: a file being inserted (restricted,
// restricted with the mode's name hidden, too large; the warning questions),
// and a whole message by occasion (not core content, the same with the mode's
// name hidden, too large).
#define IDS_CREATION_DRAFT_NOT_CORE 40881
#define IDS_CREATION_DRAFT_NOT_CORE_PLAIN 40882
#define IDS_CREATION_DRAFT_TOO_LARGE 40883
#define IDS_CREATION_SEND_NOT_CORE 40884
#define IDS_CREATION_SEND_NOT_CORE_PLAIN 40885
#define IDS_CREATION_SEND_TOO_LARGE 40886
#define IDS_CREATION_INSERT_NOT_CORE 40887
#define IDS_CREATION_INSERT_NOT_CORE_PLAIN 40888
#define IDS_CREATION_INSERT_TOO_LARGE 40889
#define IDS_CREATION_REQUEST_NOT_CORE 40890
#define IDS_CREATION_REQUEST_NOT_CORE_PLAIN 40891
#define IDS_CREATION_REQUEST_TOO_LARGE 40892
#define IDS_CREATION_APPLY_TEMPLATE_NOT_CORE 40893
#define IDS_CREATION_APPLY_TEMPLATE_NOT_CORE_PLAIN 40894
#define IDS_CREATION_APPLY_TEMPLATE_TOO_LARGE 40895
#define IDS_CREATION_SAVE_TEMPLATE_NOT_CORE 40896
#define IDS_CREATION_SAVE_TEMPLATE_NOT_CORE_PLAIN 40897
#define IDS_CREATION_SAVE_TEMPLATE_TOO_LARGE 40898
#define IDS_CREATION_WARN_MESSAGE_NOT_CORE 40899
#define IDS_CREATION_WARN_MESSAGE_TOO_LARGE 40900
#define IDS_CREATION_ASK_INSERT_NOT_CORE 40947
#define IDS_CREATION_ASK_INSERT_TOO_LARGE 40948

// The contact chooser: a chosen e-mail address or number that is not
// valid, and storing a text into a chosen contact (the question, a number
// going into an e-mail address, a text that is no number going into the
// mobile number, a property that takes neither).
#define IDS_INVALID_EMAIL_ADDRESS 40940
#define IDS_INVALID_PHONE_NUMBER 40941
#define IDS_CONTACT_STORE_ASK 40475
#define IDS_CONTACT_STORE_NUMBER_AS_EMAIL 40528
#define IDS_CONTACT_STORE_TEXT_AS_NUMBER 40529
#define IDS_CONTACT_STORE_REFUSED 40637

// The slide panels: the empty picture panel's bitmaps (enabled, disabled),
// the text panel's HTML image, the placeholder's type icons, the panels'
// texts and their context menus' commands (sub-menus 3, 4 and 5 of the
// forms' context menu).
#define IDB_SLIDEITEM_EMPTY 104
#define IDB_SLIDEITEM_EMPTY_DISABLED 358
#define IDB_SLIDEITEM_HTML 184
#define IDI_SLIDEITEM_HTML 150
#define IDI_SLIDEITEM_SOUND 151
#define IDI_SLIDEITEM_PICTURE 153
#define IDI_SLIDEITEM_TEXT 157
#define IDI_SLIDEITEM_NO_TYPE 158
#define IDI_SLIDEITEM_VCARD 162
#define IDI_SLIDEITEM_VCALENDAR 163
#define IDI_SLIDEITEM_PLAYABLE 170
#define IDI_SLIDEITEM_VIDEO 316
#define IDI_SLIDEITEM_SVG 324
#define IDI_SLIDEITEM_OTHER 337
#define IDI_SLIDEITEM_DRM_USABLE 343
#define IDI_SLIDEITEM_DRM_LOCKED 344
#define IDS_SLIDEITEM_HTML_TEXT 40247
#define IDS_SLIDEITEM_NO_TEXT 40259
#define IDS_SLIDEITEM_INSERT_VISUAL 40260
#define IDS_SLIDEITEM_NO_SOUND 40315
#define IDS_SLIDEITEM_INSERT_PICTURE 40400
#define IDS_SLIDEITEM_INSERT_VIDEO 40624
#define IDM_SLIDEITEM_TEXT 40003
#define IDM_SLIDEITEM_VISUAL 40008
#define IDM_SLIDEITEM_SOUND 40009
#define IDM_SLIDEITEM_REMOVE_VISUAL 40010
#define IDM_SLIDEITEM_REMOVE_SOUND 40012
#define IDM_SLIDEITEM_REMOVE_TEXT 40013

// Loading and writing back the compose frame's slides, its slide and media
// edits and saving the message as a template.
#define IDS_COMPOSE_FILE_NAME_TOO_LONG 40467
#define IDS_COMPOSE_DISK_FULL 40447
#define IDS_COMPOSE_TEMPLATE_SAVED 40361
#define IDS_COMPOSE_TEMPLATE_EXISTS 40413
#define IDS_COMPOSE_TEMPLATE_NOT_MMS 40625
#define IDS_COMPOSE_TEMPLATE_NOT_VIDEO 40626
#define IDS_COMPOSE_CONTENT_NOT_CLASS 40630

// The forms library's entry points: refusals of a read or compose request.
#define IDS_COMPOSE_IMPORT_REFUSED 40479
#define IDS_COMPOSE_IMPORT_DRM_LOCKED 40377
#define IDS_COMPOSE_IMPORT_NO_PICTURES 40629
#define IDS_COMPOSE_IMPORT_NO_VIDEO 40628
#define IDS_COMPOSE_IMPORT_NOT_CORE_EXPLAINED 40905
#define IDS_COMPOSE_IMPORT_NOT_CORE 40906
#define IDS_COMPOSE_IMPORT_TOO_LARGE 40907
#define IDS_READ_FORWARD_STUB 40720
#define IDS_COMPOSE_REPORT_SOURCE 40370
#define IDS_COMPOSE_FORWARD_UNRETRIEVED 40336
#define IDS_COMPOSE_EDIT_UNRETRIEVED 40337
#define IDS_COMPOSE_FORWARD_OTHER_NETWORK_CDMA 40402
#define IDS_COMPOSE_FORWARD_OTHER_NETWORK_GSM 40403
#define IDS_COMPOSE_FORWARD_WITHOUT_DOWNLOAD 40730

// The compose window: its soft-key menus (editing, voice mail, a forward
// without download, after the start-up pick), the commands of its menus and
// toolbar, the toolbar's images in strip 101, and the toolbar's tooltip,
// slide counter and size texts.
#define IDM_COMPOSE_EDIT 257
#define IDM_COMPOSE_VOICE_MAIL 258
#define IDM_COMPOSE_READ_ONLY 262
#define IDM_COMPOSE_STARTUP_PICK 263
#define IDC_COMPOSE_TOOLBAR 40499
#define IDM_COMPOSE_CANCEL 1143
#define IDM_COMPOSE_CAPTURE_PHOTO 1317
#define IDM_COMPOSE_CAPTURE_VIDEO 1318
#define IDM_COMPOSE_CLOSE 1378
#define IDM_COMPOSE_SEND_OPTIONS 1379
#define IDM_COMPOSE_EDIT_TEXT 40003
#define IDM_COMPOSE_ADD_SLIDE 40007
#define IDM_COMPOSE_INSERT_VISUAL 40008
#define IDM_COMPOSE_INSERT_SOUND 40009
#define IDM_COMPOSE_REMOVE_VISUAL 40010
#define IDM_COMPOSE_REMOVE_SOUND 40012
#define IDM_COMPOSE_REMOVE_TEXT 40013
#define IDM_COMPOSE_DELETE_SLIDE 40014
#define IDM_COMPOSE_PREVIEW 40018
#define IDM_COMPOSE_SEND 40020
#define IDM_COMPOSE_SLIDE_TIMING 40093
#define IDM_COMPOSE_PREVIEW_MENU 40114
#define IDM_COMPOSE_PREVIOUS_SLIDE 40117
#define IDM_COMPOSE_CHANGE_TEMPLATE 40137
#define IDM_COMPOSE_SAVE_TEMPLATE 40138
#define IDM_COMPOSE_MESSAGE_OPTIONS 40139
#define IDM_COMPOSE_NEXT_SLIDE 40150
#define IDM_COMPOSE_GOTO_SLIDE_FIRST 40155
#define IDM_COMPOSE_GOTO_SLIDE_LAST 40175
#define IDM_COMPOSE_BACKGROUND_FIRST 40426
#define IDM_COMPOSE_BACKGROUND_2 40427
#define IDM_COMPOSE_BACKGROUND_3 40428
#define IDM_COMPOSE_BACKGROUND_4 40429
#define IDM_COMPOSE_BACKGROUND_5 40430
#define IDM_COMPOSE_BACKGROUND_6 40431
#define IDM_COMPOSE_BACKGROUND_7 40432
#define IDM_COMPOSE_BACKGROUND_8 40433
#define IDM_COMPOSE_BACKGROUND_9 40434
#define IDM_COMPOSE_BACKGROUND_10 40435
#define IDM_COMPOSE_BACKGROUND_11 40436
#define IDM_COMPOSE_BACKGROUND_LAST 40437
#define IDM_COMPOSE_ATTACHMENTS 40515
#define IDM_COMPOSE_EDIT_MODE 40746
#define IDM_COMPOSE_INSERT_CONTACT 40749
#define IDM_COMPOSE_SEND_AS_SMS 40753
#define IDM_COMPOSE_INSERT_FAVOURITE 40762
#define IDM_COMPOSE_SLIDE_LAYOUT 40872
#define IDM_COMPOSE_INSERT_CALL_LOG 40921
#define IDM_COMPOSE_INSERT_EMOTICON 40925
#define IDB_COMPOSE_STRIP 101
#define COMPOSE_IMAGE_PREVIEW 41
#define COMPOSE_IMAGE_PREVIOUS_SLIDE 52
#define COMPOSE_IMAGE_NEXT_SLIDE 53
#define COMPOSE_IMAGE_ADD_SLIDE 54
#define IDS_TIP_PREVIEW 40281
#define IDS_COMPOSE_SLIDE_COUNTER 40322
#define IDS_COMPOSE_SIZE 40442

// Leaving the compose window and putting files into its slides.
#define IDS_COMPOSE_VOICE_UNRECORDED_SAVE 40249
#define IDS_COMPOSE_VOICE_UNRECORDED_SEND 40250
#define IDS_COMPOSE_VIDEO_REPLACES_SOUND 40311
#define IDS_COMPOSE_SOUND_REPLACES_VIDEO 40312
#define IDS_COMPOSE_PICTURE_FROM_VIDEO_CAMERA 40710
#define IDS_COMPOSE_VIDEO_FROM_PHOTO_CAMERA 40711
#define IDS_COMPOSE_VIDEO_REPLACES_SOUND_PHOTO_CAMERA 40712
#define IDS_COMPOSE_CONFIRM_SMS 40754
#define IDS_COMPOSE_KEEP_MESSAGE 40874
#define IDS_COMPOSE_KEEP_CHANGES 40875
#define IDS_COMPOSE_NO_CONTENT 40908
#define IDS_COMPOSE_CONFIRM_SIZE 41123
#define IDS_COMPOSE_TOO_MANY_SLIDES 41124
#define IDS_COMPOSE_SEND_FAILED_KEPT 41990

// The security policy's notices, shown by every window that sends or
// composes when the policy changed under it: the caption, sending now
// forbidden, sending allowed again.
#define IDS_POLICY_CAPTION 41133
#define IDS_POLICY_OFF 41134
#define IDS_POLICY_ON 41135

// The read side's title strip over a received message or notification
// (voice mail when the voice-mail class is set up) and the sender field of a
// message without sender.
#define IDS_READ_TITLE_VOICEMAIL 40248
#define IDS_READ_TITLE_MESSAGE 40374
#define IDS_READ_NO_SENDER 40519

// The notification dialog: its page (template 209, in the blank full-screen
// container) and soft keys (menu 401). The page's title on its band, the
// roaming note and the download hint above the six fields: a label and a
// read-only value each, the sender and the subject with a marker beside.
// The menu's first item is the one phones with setting 188 go without.
#define IDD_NOTIFICATION_PAGE 209
#define IDC_NOTIFY_TITLE 1237
#define IDC_NOTIFY_BAND 1252
#define IDC_NOTIFY_ROAMING 1395
#define IDC_NOTIFY_HINT 1425
#define IDC_NOTIFY_FROM_LABEL 1223
#define IDC_NOTIFY_FROM 1096
#define IDC_NOTIFY_FROM_MARK 1336
#define IDC_NOTIFY_SUBJECT_LABEL 1080
#define IDC_NOTIFY_SUBJECT 1099
#define IDC_NOTIFY_SUBJECT_MARK 1390
#define IDC_NOTIFY_CLASS_LABEL 1331
#define IDC_NOTIFY_CLASS 1330
#define IDC_NOTIFY_SIZE_LABEL 1077
#define IDC_NOTIFY_SIZE 1105
#define IDC_NOTIFY_DATE_LABEL 1228
#define IDC_NOTIFY_DATE 1103
#define IDC_NOTIFY_EXPIRY_LABEL 1226
#define IDC_NOTIFY_EXPIRY 1101
#define IDM_NOTIFICATION 401
#define IDM_NOTIFY_DOWNLOAD 40654
#define IDM_NOTIFY_REJECT 40713
#define IDM_NOTIFY_MESSAGE_TEXT 40949
#define IDM_NOTIFY_DONE 40655
// What a delete, expire or reject request says when the transport could
// not be asked.
#define IDS_NOTIFY_SERVICE_DOWN 42000

// The attachments dialog: its soft keys (menu 336) and their commands, the
// list's context menu (sub-menu 16 of IDM_FORMS_CONTEXT), the list, its
// title, the text without attachments and the question before removing one
// (all of them: IDS_HEADER_REMOVE_ATTACHMENTS).
#define IDM_ATTACHMENTS 336
#define IDM_FORMS_CONTEXT_ATTACHMENT_LIST 16
#define IDM_ATTACH_CONTACT 40510
#define IDM_ATTACH_PIM_ITEM 40511
#define IDM_ATTACH_FILE 40512
#define IDM_ATTACH_REMOVE 40513
#define IDM_ATTACH_REMOVE_ALL 40514
#define IDC_ATTACHMENT_LIST 1201
#define IDS_ATTACH_TITLE 40503
#define IDS_ATTACH_REMOVE 40521
#define IDS_ATTACH_NONE 40745

// The appointment and task picker: the sheet's caption and tab titles, the
// one template both tabs use and its controls.
#define IDS_PIM_PICKER_CAPTION 40341
#define IDS_PIM_PICKER_APPOINTMENTS 40342
#define IDS_PIM_PICKER_TASKS 40343
#define IDD_PIM_LIST 326
#define IDC_PIM_DATE 1064
#define IDC_PIM_TIME 1065
#define IDC_PIM_LIST 1133
#define IDC_PIM_APPLY 1327

// The call-log picker: its title, what an empty log shows, its list and the
// icons of the three kinds of call.
#define IDS_CALLLOG_TITLE 40410
#define IDS_CALLLOG_EMPTY 40946
#define IDC_CALLLOG_LIST 40920
#define IDI_CALL_MISSED 402
#define IDI_CALL_INCOMING 403
#define IDI_CALL_OUTGOING 404

// The send options dialogs: the short one (reports, expiry, delivery time)
// and the full one (with priority, class and sender), each in four templates
// by settings 123 and 124 (expiry, delivery time as a point in time); their
// soft keys, controls and texts. The priorities use the quality words.
#define IDD_SEND_OPTIONS 330
#define IDD_SEND_OPTIONS_ABSOLUTE 366
#define IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY 367
#define IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY 368
#define IDD_MSG_OPTIONS 201
#define IDD_MSG_OPTIONS_ABSOLUTE 363
#define IDD_MSG_OPTIONS_ABSOLUTE_EXPIRY 364
#define IDD_MSG_OPTIONS_ABSOLUTE_DELIVERY 365
#define IDM_SEND_OPTIONS 321
#define IDM_SENDOPT_SAVE_DEFAULT 40450
#define IDM_SENDOPT_RESET_DEFAULTS 40452
#define IDM_SENDOPT_CANCEL 40652
#define IDM_SENDOPT_DONE 40653
#define IDC_SENDOPT_IMMEDIATE 1006
#define IDC_SENDOPT_EXPIRY 1012
#define IDC_SENDOPT_DELIVERY_DATE 1064
#define IDC_SENDOPT_DELIVERY_TIME 1065
#define IDC_SENDOPT_PRIORITY 1168
#define IDC_SENDOPT_EXPIRY_LABEL 1217
#define IDC_SENDOPT_PRIORITY_LABEL 1218
#define IDC_SENDOPT_DELIVERY_REPORT 1267
#define IDC_SENDOPT_CLASS 1268
#define IDC_SENDOPT_CLASS_LABEL 1270
#define IDC_SENDOPT_HIDE_SENDER 1341
#define IDC_SENDOPT_READ_REPORT 1351
#define IDC_SENDOPT_DELIVERY 1407
#define IDC_SENDOPT_EXPIRY_DATE 1408
#define IDC_SENDOPT_EXPIRY_TIME 1409
#define IDC_SENDOPT_NO_EXPIRY 1410
#define IDC_SENDOPT_DELIVERY_LABEL 1411
#define IDS_SENDOPT_TIMES_CLASH 40261
#define IDS_SENDOPT_NEVER_EXPIRES 40267
#define IDS_SENDOPT_CLASS_PERSONAL 40345
#define IDS_SENDOPT_CLASS_ADVERTISEMENT 40346
#define IDS_SENDOPT_CLASS_INFORMATIONAL 40347
#define IDS_SENDOPT_CLASS_AUTO 40348
#define IDS_SENDOPT_HOUR 40404
#define IDS_SENDOPT_HOURS 40405
#define IDS_SENDOPT_HIDE_SENDER_ASK 40481
#define IDS_SENDOPT_IMMEDIATELY 40728
#define IDS_SENDOPT_PRIORITY_LOW IDS_QUALITY_LOW
#define IDS_SENDOPT_PRIORITY_NORMAL IDS_QUALITY_MEDIUM
#define IDS_SENDOPT_PRIORITY_HIGH IDS_QUALITY_HIGH

// The PIM item field chooser: its template, title controls, soft keys,
// commands, the dialog titles of the three kinds and the fields' labels.
#define IDD_POOM_FIELDS 405
#define IDC_POOM_FIELDS_TITLE 1445
#define IDC_POOM_FIELDS_BAND 1446
#define IDM_POOM_FIELDS 1456
#define IDM_POOM_FIELDS_ALL 1457
#define IDM_POOM_FIELDS_NONE 1458
#define IDM_POOM_FIELDS_INSERT 40655
#define IDS_POOM_FIELDS_CONTACT 41031
#define IDS_POOM_FIELDS_APPOINTMENT 41032
#define IDS_POOM_FIELDS_TASK 41033
#define IDS_POOM_LABEL_NAME 40964

// The quick-text chooser: its soft keys (insert; a menu of new, edit,
// delete and cancel), the list's context menu (a popup of the forms' context
// menu), its title, the delete question and the empty list's text.
#define IDM_QUICKTEXT 40738
#define IDM_QUICKTEXT_INSERT 40092
#define IDM_QUICKTEXT_NEW 40030
#define IDM_QUICKTEXT_EDIT 40031
#define IDM_QUICKTEXT_DELETE 40026
#define IDM_QUICKTEXT_CANCEL 40151
#define IDM_FORMS_CONTEXT_QUICKTEXT 7
#define IDS_QUICKTEXT_DELETE 40252
#define IDS_QUICKTEXT_TITLE 40254
#define IDS_QUICKTEXT_EMPTY 40744

// The Internet favourites. The chooser: its Select/Cancel soft keys (the
// emoticon picker's menu), the greying of its menu's edit and delete items,
// the title of its strip, the text of an empty list (shared with My Text),
// the row icon (a star on a page) and what a favourite without an address
// shows. The add dialog: its template with the add and cancel buttons, the
// name and address edits, the folder list and their labels; its title, the
// default name, the list entry of the favourites folder itself, and its
// messages (the file exists, no name, a forbidden character, a save that
// failed, an address too long).
#define IDM_FAVORITES IDM_EMOTICON_PICKER
#define IDM_FAVORITES_EDIT 40031
#define IDM_FAVORITES_DELETE 40026
#define IDS_FAVORITES_TITLE 40759
#define IDS_FAVORITES_EMPTY IDS_QUICKTEXT_EMPTY
#define IDI_FAVORITE 376
#define IDS_FAVORITES_NO_ADDRESS 41190
#define IDD_ADD_FAVORITE 374
#define IDC_ADDFAV_ADD 1413
#define IDC_ADDFAV_CANCEL 1143
#define IDC_ADDFAV_NAME 1415
#define IDC_ADDFAV_URL 1416
#define IDC_ADDFAV_FOLDER 1417
#define IDC_ADDFAV_NAME_LABEL 40922
#define IDC_ADDFAV_URL_LABEL 40923
#define IDC_ADDFAV_FOLDER_LABEL 40924
#define IDS_ADDFAV_TITLE 40794
#define IDS_ADDFAV_EXISTS 40795
#define IDS_ADDFAV_NO_NAME 40796
#define IDS_ADDFAV_DEFAULT_NAME 40816
#define IDS_ADDFAV_BAD_NAME 40817
#define IDS_ADDFAV_ROOT_FOLDER 40818
#define IDS_ADDFAV_NOT_SAVED 41191
#define IDS_ADDFAV_URL_TOO_LONG 41192

// The titles of the compose window's pickers and camera captures.
#define IDS_COMPOSE_PICK_SOUND_TITLE 40255
#define IDS_COMPOSE_PICK_VISUAL_TITLE 40409
#define IDS_COMPOSE_CAPTURE_PHOTO_TITLE 40411
#define IDS_COMPOSE_CAPTURE_VIDEO_TITLE 40412

// The compose window's slide commands: the slide menu of the counter (popup
// 0 of 252), the slide limit and the CDMA message modes' item texts.
#define IDM_FORMS_CONTEXT_SLIDES 0
#define IDS_COMPOSE_SLIDE_LIMIT 40258
#define IDS_COMPOSE_SLIDE_ITEM 40369
#define IDS_COMPOSE_REMOVE_VIDEO 41161
#define IDS_COMPOSE_REMOVE_PICTURE 41162
#define IDS_COMPOSE_INSERT_VIDEO 41163
#define IDS_COMPOSE_INSERT_PICTURE 41164

// The template chooser: its template with the separator and the check box,
// the strip's title, the question before deleting a template, its context
// menu (sub-menu 11 of IDM_FORMS_CONTEXT) and command; the compose window's
// question before changing the template and the answer to saving a message
// with protected content as a template.
#define IDD_TEMPLATE_CHOOSER 203
#define IDC_TEMPLATE_SEPARATOR 1295
#define IDC_TEMPLATE_ALWAYS_CUSTOM 1263
#define IDS_TEMPLATE_CHOOSER_TITLE 40344
#define IDS_TEMPLATE_DELETE 40822
#define IDS_COMPOSE_CHANGE_TEMPLATE 40358
#define IDS_COMPOSE_TEMPLATE_PROTECTED 40821
#define IDM_FORMS_CONTEXT_TEMPLATE 11
#define IDM_TEMPLATE_DELETE 40147

// The slide text editor: its soft keys (menu 40930 with the colour and size
// cascades), the edit and its input-panel helper, the insert toolbar's
// commands and its images in strip 101 (enabled 55-59, greyed 60-64), the
// placeholder of an empty text, the toolbar's tooltips and the check marks
// of owner-drawn colour items (not selected, selected).
#define IDM_TEXTSLIDE 40930
#define IDM_TEXTSLIDE_DONE 1141
#define IDM_TEXTSLIDE_CANCEL 1143
#define IDC_TEXTSLIDE_EDIT 256
#define IDC_TEXTSLIDE_SIPPREF 777
#define IDC_TEXTSLIDE_TOOLBAR 40499
#define IDM_TEXTSLIDE_EMOTICON 40931
#define IDM_TEXTSLIDE_FAVOURITE 40932
#define IDM_TEXTSLIDE_CONTACT 40933
#define IDM_TEXTSLIDE_PIM_ITEM 40934
#define IDM_TEXTSLIDE_QUICKTEXT 40936
#define IDM_TEXTSLIDE_ADD_QUICKTEXT 40937
#define IDM_TEXTSLIDE_SIZE_SMALL 40763
#define IDM_TEXTSLIDE_SIZE_MEDIUM 40764
#define IDM_TEXTSLIDE_SIZE_LARGE 40765
#define IDM_TEXTSLIDE_TEXT_COLOR_FIRST 40766
#define IDM_TEXTSLIDE_TEXT_COLOR_LAST 40778
#define IDM_TEXTSLIDE_BACKGROUND_FIRST 40779
#define IDM_TEXTSLIDE_BACKGROUND_LAST 40790
#define TEXTSLIDE_IMAGE_EMOTICON 55
#define TEXTSLIDE_IMAGE_QUICKTEXT 56
#define TEXTSLIDE_IMAGE_FAVOURITE 57
#define TEXTSLIDE_IMAGE_CONTACT 58
#define TEXTSLIDE_IMAGE_PIM_ITEM 59
#define TEXTSLIDE_IMAGE_EMOTICON_OFF 60
#define TEXTSLIDE_IMAGE_QUICKTEXT_OFF 61
#define TEXTSLIDE_IMAGE_FAVOURITE_OFF 62
#define TEXTSLIDE_IMAGE_CONTACT_OFF 63
#define TEXTSLIDE_IMAGE_PIM_ITEM_OFF 64
#define IDS_TEXTSLIDE_PLACEHOLDER 40956
#define IDS_TIP_INSERT_EMOTICON 41079
#define IDS_TIP_INSERT_FAVOURITE 41080
#define IDS_TIP_INSERT_QUICKTEXT 41081
#define IDS_TIP_INSERT_CONTACT 41082
#define IDS_TIP_INSERT_PIM_ITEM 41083
#define IDB_MENU_COLOR_CHECK 322
#define IDB_MENU_COLOR_CHECK_SELECTED 323

// The slide text editor refused for a text written in HTML.
#define IDS_COMPOSE_HTML_TEXT 40000

// The camera values of a picture's EXIF: units and words.
#define IDS_EXIF_SECONDS 40317
#define IDS_VALUE_UNKNOWN 40640
#define IDS_EXIF_COLOR_SRGB 41096
#define IDS_EXIF_COLOR_UNCALIBRATED 41097
#define IDS_EXIF_FLASH_NOT_FIRED 41099
#define IDS_EXIF_FLASH_FIRED 41100
#define IDS_EXIF_ISO_FORMAT 41101
#define IDS_EXIF_METERING_AVERAGE 41102  // to 41107 partial, in the tag's order
#define IDS_EXIF_OTHER 41108
#define IDS_EXIF_LIGHT_DAYLIGHT 41109
#define IDS_EXIF_LIGHT_FLUORESCENT 41110
#define IDS_EXIF_LIGHT_TUNGSTEN 41111
#define IDS_EXIF_LIGHT_STANDARD_A 41112
#define IDS_EXIF_LIGHT_STANDARD_B 41113
#define IDS_EXIF_LIGHT_FLASH 41114  // shown for the value 4
#define IDS_EXIF_LIGHT_D55 41115
#define IDS_EXIF_LIGHT_D65 41116
#define IDS_EXIF_LIGHT_D75 41117
#define IDS_EXIF_EV 41118
#define IDS_EXIF_PLUS 41119
#define IDS_EXIF_MINUS 41120
#define IDS_EXIF_SHUTTER_UNIT 41121

// The picture details dialog: the strip's title, and the page of camera
// values in a portrait and a landscape template, each label before its value
// (label 1460 goes with value 1473, and so on in the values' order).
#define IDS_EXIF_TITLE 41095
#define IDD_EXIF_PAGE 408
#define IDD_EXIF_PAGE_LANDSCAPE 409
#define IDC_EXIF_LABEL_FIRST 1460  // to 1472
#define IDC_EXIF_VALUE_FIRST 1473  // to 1485

// The SVG viewer: its title, the tooltips of its zoom, pan and restart
// buttons, and the question before a link of a drawing opens (a format
// taking the link's target).
#define IDS_SVG_TITLE 40915
#define IDS_TIP_ZOOM_IN 40506
#define IDS_TIP_ZOOM_OUT 40507
#define IDS_TIP_PAN 40508
#define IDS_TIP_RESTART 40509
#define IDS_SVG_OPEN_LINK 40498

// The picture properties dialog: the file's name, size, date and dimensions
// under a title on a band of the button face, the labels bold with the
// title. Its soft keys: menu 342 for a protected picture, 410 for one with
// camera details too, 407 for a plain one with them.
#define IDD_IMAGE_PROPS 212
#define IDC_IMAGE_PROPS_DIMENSIONS 1112
#define IDC_IMAGE_PROPS_SIZE 1113
#define IDC_IMAGE_PROPS_NAME 1114
#define IDC_IMAGE_PROPS_DATE 1126
#define IDC_IMAGE_PROPS_TITLE 1192
#define IDC_IMAGE_PROPS_LABEL_FIRST 1202  // to 1205: name, size, date, dimensions
#define IDC_IMAGE_PROPS_BAND 1206
#define IDM_PROPS_RIGHTS 342
#define IDM_PROPS_DETAILS 407
#define IDM_PROPS_DETAILS_RIGHTS 410
#define IDM_PROPS_SHOW_RIGHTS 40638
#define IDM_PROPS_CLOSE 40639
#define IDM_PROPS_SHOW_DETAILS 41094

// The sound (213) and object (338) properties dialogs: name, size, date and,
// for a sound, its play length, under a header on a band.
#define IDD_FILE_PROPS 213
#define IDD_OBJECT_PROPS 338
#define IDC_PROPS_NAME 1127
#define IDC_PROPS_DATE 1128
#define IDC_PROPS_LENGTH 1129
#define IDC_PROPS_SIZE 1130
#define IDC_PROPS_HEADER 1193
#define IDC_PROPS_BAND 1213
#define IDC_PROPS_NAME_LABEL 1207
#define IDC_PROPS_LENGTH_LABEL 1209
#define IDC_PROPS_DATE_LABEL 1210
#define IDC_PROPS_SIZE_LABEL 1211

// The video (220) and drawing (333) properties dialogs: name, date,
// dimensions (videos), length and size, the size last, so that its bottom is
// the body's; the length of a drawing that does not move.
#define IDD_MEDIA_PROPS 220
#define IDD_SVG_PROPS 333
#define IDC_MEDIA_PROPS_DATE_LABEL 1212
#define IDC_MEDIA_PROPS_NAME_LABEL 1238
#define IDC_MEDIA_PROPS_SIZE_LABEL 1239
#define IDC_MEDIA_PROPS_DIMENSIONS_LABEL 1240
#define IDC_MEDIA_PROPS_LENGTH_LABEL 1241
#define IDC_MEDIA_PROPS_SIZE 1242
#define IDC_MEDIA_PROPS_DATE 1243
#define IDC_MEDIA_PROPS_LENGTH 1244
#define IDC_MEDIA_PROPS_DIMENSIONS 1245
#define IDC_MEDIA_PROPS_NAME 1246
#define IDC_MEDIA_PROPS_HEADER 1247
#define IDC_MEDIA_PROPS_BAND 1250
#define IDS_LENGTH_NONE 40463

// The picture preview's soft keys: Done, and a menu holding the command that
// makes the picture the wallpaper.
#define IDM_IMAGE_PREVIEW 1455
#define IDM_PREVIEW_WALLPAPER 1449

// ---- The media picker's preview ----
// Its soft keys: Select (IDM_MEDIA_CHOOSE), and a menu holding the
// wallpaper command and Cancel. Its title is IDS_APP_NAME, its template
// IDD_BLANK_FULLSCREEN and a picture that cannot be decoded shows
// IDI_MEDIA_PICTURE.
#define IDM_MEDIA_PREVIEW_BAR 1450
// ---- END of the media picker's preview ----

// The wallpaper dialog (a template of the resolution libraries): the bottom
// of 1443 bounds the preview, the transparency in percent in edit 1448 with
// its label 1452 and up-down 1454, the hint 1451 below them. Its header, the
// two labels' texts and what a failed save says.
#define IDD_WALLPAPER 1447
#define IDC_WALLPAPER_AREA 1443
#define IDC_WALLPAPER_TRANSPARENCY 1448
#define IDC_WALLPAPER_HINT 1451
#define IDC_WALLPAPER_TRANSPARENCY_LABEL 1452
#define IDC_WALLPAPER_SPIN 1454
#define IDS_WALLPAPER_TITLE 41073
#define IDS_WALLPAPER_HINT 41074
#define IDS_WALLPAPER_TRANSPARENCY 41075
#define IDS_WALLPAPER_NOT_SAVED 41076

// The voice recorder (template 373): the picture control that holds the
// microphone (bitmap 171) and the time bar, the main button (record, stop,
// play), done and cancel, and the main button's first text.
#define IDD_RECORDER 373
#define IDC_RECORDER_PICTURE 40757
#define IDC_RECORDER_MAIN 40016
#define IDC_RECORDER_DONE 1459
#define IDB_RECORDER_MICROPHONE 171
#define IDS_RECORDER_RECORD 40278
// The record toolbar: record opens the recorder (its main button's
// command); play, pause and stop are the player's. Its images in strip 101.
#define IDM_RECORD_TOOLBAR_RECORD 40016
#define RECORD_IMAGE_PLAY 0
#define RECORD_IMAGE_PAUSE 1
#define RECORD_IMAGE_STOP 2
#define RECORD_IMAGE_RECORD 17
#define RECORD_IMAGE_RECORD_OFF 65

// The message text and text viewer dialogs (template 217): the text area
// the text or HTML view takes over; the message text's soft keys (menu 399),
// the focused link's action key and a menu of the link commands, whose call
// is 40682 here; the action key's texts for a web link, a phone number and
// an e-mail address; what a message without text shows; the two dialogs'
// titles and what the viewer says of a text file it cannot read.
#define IDD_TEXT_VIEW 217
#define IDC_TEXT_VIEW_AREA 1195
#define IDM_MSGTEXT 399
#define IDM_MSGTEXT_ACTION 40737
#define IDM_LINK_CALL_NUMBER 40682
#define IDS_MSGTEXT_OPEN 40953
#define IDS_MSGTEXT_CALL 40954
#define IDS_MSGTEXT_EMAIL 40955
#define IDS_MSGTEXT_EMPTY 40957
#define IDS_MSGTEXT_TITLE 42040
#define IDS_TEXTVIEW_TITLE 42041
#define IDS_TEXTVIEW_UNREADABLE 42042

// The message details dialog (on IDD_BLANK_FULLSCREEN): its page for a
// received message (314) and for a sent or unsent one (315), each field's
// label, value and marker or button, the soft keys (menu 400) with the read
// view's commands it hands back, the address-list button's bitmap, the
// window title, the playing time, the sent label and the status of
// recipients who differ.
#define IDD_DETAILS_RECEIVED 314
#define IDD_DETAILS_SENT 315
#define IDC_DETAILS_SENDER_LABEL 1223
#define IDC_DETAILS_SENDER 1096
#define IDC_DETAILS_SENDER_MARK 1336
#define IDC_DETAILS_TO_LABEL 1079
#define IDC_DETAILS_TO 1314
#define IDC_DETAILS_TO_MARK 1335
#define IDC_DETAILS_CC_LABEL 1313
#define IDC_DETAILS_CC 1315
#define IDC_DETAILS_CC_MARK 1348
#define IDC_DETAILS_BCC_LABEL 1309
#define IDC_DETAILS_BCC 1311
#define IDC_DETAILS_BCC_MARK 1328
#define IDC_DETAILS_SUBJECT_LABEL 1080
#define IDC_DETAILS_SUBJECT 1099
#define IDC_DETAILS_SUBJECT_VIEW 1390
#define IDC_DETAILS_STATUS_LABEL 1305
#define IDC_DETAILS_STATUS 1304
#define IDC_DETAILS_ADDRESSES 1396
#define IDC_DETAILS_CLASS_LABEL 1323
#define IDC_DETAILS_CLASS 1324
#define IDC_DETAILS_PLAYING_LABEL 1001
#define IDC_DETAILS_PLAYING 1316
#define IDC_DETAILS_SIZE_LABEL 1077
#define IDC_DETAILS_SIZE 1105
#define IDC_DETAILS_RECEIVED_LABEL 1228
#define IDC_DETAILS_RECEIVED 1103
#define IDC_DETAILS_DATE_LABEL 1226
#define IDC_DETAILS_DATE 1101
#define IDM_DETAILS 400
#define IDM_DETAILS_MESSAGE_TEXT 40949
#define IDM_DETAILS_PLAY 40500
#define IDM_DETAILS_PREVIOUS_SLIDE 40740
#define IDM_DETAILS_NEXT_SLIDE 40739
#define IDM_DETAILS_SHOW 40723
#define IDM_DETAILS_OBJECTS 40049
#define IDM_DETAILS_REPLY_SMS 40633
#define IDM_DETAILS_REPLY_MMS 40632
#define IDM_DETAILS_DONE 40655
#define IDB_DETAILS_STATUS 120
#define IDS_DETAILS_TITLE 40914
#define IDS_DETAILS_PLAYING_TIME 40371
#define IDS_DETAILS_SENT_LABEL 40397
#define IDS_DETAILS_STATUS_DIFFERS 40702
// The address list of a sent message (on IDD_BLANK_FULLSCREEN): its list,
// its title and the texts of a recipient's status (unknown is
// IDS_VALUE_UNKNOWN).
#define IDC_ADDRESS_LIST 42020
#define IDS_ADDRESS_LIST_TITLE 40704
#define IDS_RECIPIENT_STATUS_EXPIRED 40362
#define IDS_RECIPIENT_STATUS_RETRIEVED 40363
#define IDS_RECIPIENT_STATUS_REJECTED 40364
#define IDS_RECIPIENT_STATUS_DEFERRED 40365
#define IDS_RECIPIENT_STATUS_UNDECIDED 40366
#define IDS_RECIPIENT_STATUS_FORWARDED 40703
#define IDS_RECIPIENT_STATUS_READ 40512
#define IDS_RECIPIENT_STATUS_DELETED 40513

// The dial dialog (template 200): the number's edit 997 between the label
// 998 above it and the hint 999 below, whose bottom is the content's; its
// soft keys (menu 1488: call, cancel), its title and what a call the phone
// refused says.
#define IDD_DIAL 200
#define IDC_DIAL_NUMBER 997
#define IDC_DIAL_LABEL 998
#define IDC_DIAL_HINT 999
#define IDM_DIAL 1488
#define IDM_DIAL_CALL 1487
#define IDM_DIAL_CANCEL 1297
#define IDS_DIAL_CAPTION 42060
#define IDS_DIAL_NOT_PLACED 42061

// The save-contact dialog (template 327, titled "Save Contact", soft keys
// of menu 260): the name label 1332 and edit 1333, the label 1334 naming
// the address's kind (e-mail address or mobile number) and the read-only
// address 1346 last; what a contact the store refused says.
#define IDD_SAVE_CONTACT 327
#define IDC_SAVE_CONTACT_NAME_LABEL 1332
#define IDC_SAVE_CONTACT_NAME 1333
#define IDC_SAVE_CONTACT_KIND 1334
#define IDC_SAVE_CONTACT_ADDRESS 1346
#define IDS_SAVE_CONTACT_EMAIL 40308
#define IDS_SAVE_CONTACT_MOBILE 40338
#define IDS_SAVE_CONTACT_NOT_SAVED 42062

// ---- Ids of the read view (ours: 42140-42159) ----
// The view (template 210, shared with the full-screen video player) and its
// title; its soft keys (menu 253: Done, and a Menu pop-up whose position 0
// is a Reply cascade and position 1 Forward; menu 425 the same with the
// cascade's text-message reply first), the commands on the message and the
// speaker choice; the box of a storage below its reserve, and what the view
// says of a message whose content is missing or damaged.
#define IDD_READVIEW 210
#define IDS_READVIEW_TITLE 40913
#define IDM_READVIEW 253
#define IDM_READVIEW_SMS_FIRST 425
#define IDM_READVIEW_FORWARD 40631
#define IDM_READVIEW_REPLY_MMS 40632
#define IDM_READVIEW_REPLY_SMS 40633
#define IDM_READVIEW_REPLY_VOICEMAIL 41092
#define IDM_READVIEW_DETAILS 40723
#define IDM_READVIEW_MESSAGE_TEXT 40949
#define IDM_READVIEW_TEXT_PART 41143
#define IDM_READVIEW_OBJECTS 40049
#define IDM_READVIEW_PART_LIST 41091
#define IDM_READVIEW_SPEAKER 40942
#define IDS_STORAGE_LOW 40810
#define IDS_READVIEW_UNREADABLE 42140
// ---- END of the read view's ids ----

// The message objects dialog (template 214): its list, its soft keys (menu
// 259: properties; save, assign to a contact, add to the quick texts), the
// same commands on a held row (sub-menu 0 of menu 40748), its strip's
// title; what assigning a ring tone (40499 failed, 40500 done) or a photo
// (40501 failed, 40502 done) came to; a message whose objects cannot be
// read or some of whose objects are missing; a save's new name for the
// type (formatted with the name), where it went (the name and the folder),
// a full store and any other failure.
#ifndef __cplusplus
#define LVS_OWNERDRAWFIXED 0x0400L
#endif
#define IDD_OBJECTS 214
#define IDC_OBJECTS_LIST 1135
#define IDM_OBJECTS 259
#define IDM_OBJECTS_CONTEXT 40748
#define IDM_OBJECTS_PROPERTIES 40125
#define IDM_OBJECTS_SAVE 40126
#define IDM_OBJECTS_ASSIGN 40473
#define IDM_OBJECTS_QUICK_TEXT 40806
#define IDS_OBJECTS_TITLE 40276
#define IDS_OBJECTS_RINGTONE_FAILED 40499
#define IDS_OBJECTS_RINGTONE_ASSIGNED 40500
#define IDS_OBJECTS_PHOTO_FAILED 40501
#define IDS_OBJECTS_PHOTO_ASSIGNED 40502
#define IDS_OBJECTS_UNREADABLE 42100
#define IDS_OBJECTS_MISSING 42101
#define IDS_OBJECT_NOT_SAVED 42102
#define IDS_OBJECT_DISK_FULL 40283
#define IDS_OBJECT_SAVED 40444
#define IDS_OBJECT_RENAME 40446

// The part list of a received message (template 221): its list, its soft
// keys (menu 406: open; properties and save) and the same commands on a
// held row (sub-menu 12 of IDM_FORMS_CONTEXT); the strip's title, and what
// it says of a message whose body cannot be read or whose parts are not all
// there. Its sort menu is IDM_FILE_SORT's.
#define IDD_PART_LIST 221
#define IDC_PART_LIST 1135
#define IDM_PART_LIST 406
#define IDM_FORMS_CONTEXT_VIEW 12
#define IDM_PART_LIST_OPEN 40146
#define IDM_PART_LIST_PROPERTIES 40125
#define IDM_PART_LIST_SAVE 40144
#define IDS_PART_LIST_TITLE 40375
#define IDS_PART_LIST_UNREADABLE 42120
#define IDS_PART_LIST_MISSING 42121

// A file list's sort menu under a title strip (menu 254: the pop-up at
// position 4; the positions before it hold nothing of use) with its radio
// items by name and by size, and the drop mark of the strip item that
// opens it.
#define IDM_FILE_SORT 254
#define IDM_FILE_SORT_POPUP 4
#define IDM_FILE_SORT_NAME 40058
#define IDM_FILE_SORT_SIZE 40059
#define IDB_TOPMENU_DROP 103


// The report view of a delivery or read report (template 380): the title
// and the status on the band, the report's sentence below; the soft key
// Delete (menu 1442). The titles are the report bubbles'; the statuses
// and the sentences by the report's kind and status byte, each sentence a
// format of the quoted subject (ending in a blank), the recipients and the
// time and date. What Delete or Done says when the transport could not be
// asked.
#define IDD_REPORT_VIEW 380
#define IDC_REPORT_TITLE 1237
#define IDC_REPORT_STATUS 1305
#define IDC_REPORT_TEXT 1441
#define IDC_REPORT_BAND 1252
#define IDM_REPORT_VIEW 1442
#define IDM_REPORT_DELETE 1444
#define IDS_REPORT_TITLE_DELIVERY IDS_BUBBLE_DELIVERY_REPORT_TITLE
#define IDS_REPORT_TITLE_READ IDS_BUBBLE_READ_REPORT_TITLE
#define IDS_REPORT_STATUS_EXPIRED 40852
#define IDS_REPORT_STATUS_RETRIEVED 40853
#define IDS_REPORT_STATUS_REJECTED 40854
#define IDS_REPORT_STATUS_DEFERRED 40855
#define IDS_REPORT_STATUS_UNRECOGNISED 40856
#define IDS_REPORT_TEXT_EXPIRED 40857
#define IDS_REPORT_TEXT_RETRIEVED 40858
#define IDS_REPORT_TEXT_REJECTED 40859
#define IDS_REPORT_TEXT_DEFERRED 40860
#define IDS_REPORT_TEXT_UNRECOGNISED 40861
#define IDS_REPORT_TEXT_READ 40862
#define IDS_REPORT_TEXT_DELETED_UNREAD 40863
#define IDS_REPORT_STATUS_READ 40864
#define IDS_REPORT_STATUS_DELETED_UNREAD 40865
#define IDS_REPORT_NOT_DELETED 42180

// ---- The media picker's views: what the list and the grid share (42240-42259) ----
// A held file's context menu (sub-menu 2 of IDM_FORMS_CONTEXT; sub-menu 18
// in an any-file pick) and its commands: choose, preview (or play, for a
// video or a drawing), play a sound, properties, delete, open; the picker's
// own preview command, which a view's preview asks for.
#define IDM_FORMS_CONTEXT_MEDIA_FILE 2
#define IDM_FORMS_CONTEXT_OTHER_FILE 18
#define IDM_MEDIA_CHOOSE 40092
#define IDM_MEDIA_PREVIEW 40667
#define IDM_MEDIA_PLAY 40669
#define IDM_MEDIA_PROPERTIES 40090
#define IDM_MEDIA_DELETE 40026
#define IDM_MEDIA_OPEN 40525
#define IDM_MEDIA_PICKER_PREVIEW 40024
// The question before a file is deleted (a picture or video, a sound, any
// other file) and what a file that stays says; what an empty folder says
// (sounds, pictures and videos, other files); the capture entries' names.
#define IDS_MEDIA_DELETE_PICTURE 40531
#define IDS_MEDIA_DELETE_SOUND 40381
#define IDS_MEDIA_DELETE_FILE 40251
#define IDS_MEDIA_NOT_DELETED 40492
#define IDS_MEDIA_NO_SOUNDS 40741
#define IDS_MEDIA_NO_PICTURES 40742
#define IDS_MEDIA_NO_FILES 40743
#define IDS_MEDIA_RECORD_VIDEO 40928
#define IDS_MEDIA_TAKE_PHOTO 40929
// A sub-folder's row; the capture entries as a row shows them and as a
// grid cell does, each with its form for a capture that is not possible.
#define IDI_MEDIA_FOLDER 156
#define IDI_MEDIA_TAKE_PHOTO_ROW 389
#define IDI_MEDIA_RECORD_VIDEO_ROW 390
#define IDI_MEDIA_TAKE_PHOTO_ROW_OFF 411
#define IDI_MEDIA_RECORD_VIDEO_ROW_OFF 413
#define IDI_MEDIA_TAKE_PHOTO 395
#define IDI_MEDIA_RECORD_VIDEO 396
#define IDI_MEDIA_TAKE_PHOTO_OFF 412
#define IDI_MEDIA_RECORD_VIDEO_OFF 414
// ---- END of the media picker's views ----

// ---- The media picker's folder drop-down ----
// The levels of the current folder's path under the picker's title strip
// (template 207, a borderless popup): its list of owner-drawn rows, what
// the root level is called, and the current folder's icon, plain and on a
// selected row.
#define IDD_FOLDER_POPUP 207
#define IDC_FOLDER_POPUP_LIST 1043
#define IDS_FOLDER_ROOT 40290
#define IDI_FOLDER_CURRENT 160
#define IDI_FOLDER_CURRENT_SELECTED 161
// ---- END of the media picker's folder drop-down ----

// ---- The media picker's thumbnail grid (42260-42279) ----
// The sub-folder cell's folder (0xFF00FF transparent) and the backgrounds
// under the grid in portrait and in landscape, from the resource library.
#define IDB_PICKER_FOLDER 111
#define IDB_PICKER_GRID_PORTRAIT 397
#define IDB_PICKER_GRID_LANDSCAPE 398
// ---- END of the media picker's thumbnail grid ----

// ---- The settings sheet ----
// The sheet's caption and its pages: general options, black list, the MMS
// servers of one network (or of network 2 and network 1 apart), about.
#define IDS_SETTINGS_CAPTION 40335
#define IDS_SETTINGS_OPTIONS_TITLE 40307
#define IDS_SETTINGS_BLACKLIST_TITLE 40485
#define IDS_SETTINGS_SERVERS_TITLE 40302
#define IDS_SETTINGS_SERVERS_NETWORK2_TITLE 41166
#define IDS_SETTINGS_SERVERS_NETWORK1_TITLE 41167
#define IDS_SETTINGS_ABOUT_TITLE 40334
#define IDD_SETTINGS_OPTIONS 211
#define IDD_SETTINGS_BLACKLIST 102
#define IDD_SETTINGS_SERVERS 216
#define IDD_SETTINGS_SERVER 215
#define IDD_SETTINGS_ABOUT 219
// The options page: its boxes, the retrieval, attempt, creation-mode and
// picture-size lists with their labels; the reject-all question, what each
// creation mode means, the retrieval choices and the creation modes.
#define IDC_OPTIONS_SAVE_SENT 1266
#define IDC_OPTIONS_REJECT_ALL 1269
#define IDC_OPTIONS_DENY_ANONYMOUS 1423
#define IDC_OPTIONS_DENY_ADVERTISEMENT 1424
#define IDC_OPTIONS_REPORT_ALLOWED 1363
#define IDC_OPTIONS_SEND_READ_REPORT 1364
#define IDC_OPTIONS_NOTIFY_FIRST 1401
#define IDC_OPTIONS_NOTIFY_SECOND 1402
#define IDC_OPTIONS_NOTIFY_THIRD 1403
#define IDC_OPTIONS_NOTIFY_FOURTH 1404
#define IDC_OPTIONS_NOTIFY_FIFTH 1405
#define IDC_OPTIONS_NOTIFY_SIXTH 1486
#define IDC_OPTIONS_MESSAGE_INFO 1400
#define IDC_OPTIONS_AUTO_DISCONNECT 1435
#define IDC_OPTIONS_RETRIEVAL_LABEL 41125
#define IDC_OPTIONS_RETRIEVAL 41126
#define IDC_OPTIONS_ATTEMPTS_LABEL 1052
#define IDC_OPTIONS_ATTEMPTS 1122
#define IDC_OPTIONS_CREATION_MODE_LABEL 1386
#define IDC_OPTIONS_CREATION_MODE 1387
#define IDC_OPTIONS_PICTURE_SIZE_LABEL 1235
#define IDC_OPTIONS_PICTURE_SIZE 1236
#define IDS_OPTIONS_REJECT_ALL_QUESTION 40468
#define IDS_OPTIONS_MODE_RESTRICTED_TEXT 40901
#define IDS_OPTIONS_MODE_WARNING_TEXT 40902
#define IDS_OPTIONS_MODE_FREE_TEXT 40903
#define IDS_OPTIONS_RETRIEVE_ALWAYS 41127
#define IDS_OPTIONS_RETRIEVE_DEFERRED 41128
#define IDS_OPTIONS_RETRIEVE_HOME_ONLY 41129
#define IDS_OPTIONS_MODE_RESTRICTED 40679
#define IDS_OPTIONS_MODE_WARNING 40680
#define IDS_OPTIONS_MODE_FREE 40681
// The black-list page: its list and New button, a row's context menu (edit,
// delete, new), its row icon and the delete question.
#define IDC_BLACKLIST_LIST 1342
#define IDM_SETTINGS_BLACKLIST_CONTEXT 328
#define IDM_SETTINGS_BLACKLIST_EDIT 40486
#define IDM_SETTINGS_BLACKLIST_DELETE 40492
#define IDM_SETTINGS_BLACKLIST_NEW 40491
#define IDI_SETTINGS_BLACKLIST_ROW 331
#define IDS_BLACKLIST_DELETE_QUESTION 40693
// The server list page: its list and buttons, an item's context menu, the
// marks of the current and another profile, and what deleting says.
#define IDC_SERVERS_LIST 1132
#define IDC_SERVERS_NEW 1271
#define IDC_SERVERS_SET_CURRENT 1273
#define IDM_SETTINGS_SERVER_CONTEXT 255
#define IDM_SETTINGS_SERVER_SET_CURRENT 40115
#define IDM_SETTINGS_SERVER_DELETE 40116
#define IDI_SETTINGS_SERVER_CURRENT 164
#define IDI_SETTINGS_SERVER_OTHER 165
#define IDS_SERVERS_CURRENT_NOT_DELETED 40318
#define IDS_SERVERS_DELETE_QUESTION 40297
// The server dialog: its labels and fields, the versions, what an unlimited
// size reads, the address a new profile starts with and what Done refuses.
#define IDC_SERVER_NAME_LABEL 1196
#define IDC_SERVER_NAME 1179
#define IDC_SERVER_GATEWAY_LABEL 1197
#define IDC_SERVER_GATEWAY 1180
#define IDC_SERVER_MMSC_LABEL 1198
#define IDC_SERVER_MMSC 1181
#define IDC_SERVER_PORT_LABEL 1308
#define IDC_SERVER_PORT 1347
#define IDC_SERVER_SEND_SIZE_LABEL 1047
#define IDC_SERVER_SEND_SIZE 1120
#define IDC_SERVER_CONNECTION_LABEL 1118
#define IDC_SERVER_CONNECTION 1117
#define IDC_SERVER_WAP_LABEL 1339
#define IDC_SERVER_WAP 1340
#define IDC_SERVER_RECV_SIZE_LABEL 1388
#define IDC_SERVER_RECV_SIZE 1389
#define IDS_SERVER_WAP1 40482
#define IDS_SERVER_WAP2 40496
#define IDS_SERVER_NO_LIMIT 40378
#define IDS_SERVER_MMSC_START 40282
#define IDS_SERVER_NO_NAME 40319
#define IDS_SERVER_NAME_USED 40296
#define IDS_SERVER_BAD_MMSC 40295
// The about page: the icon, version line, a placed band, the text block, the
// picture and the notice; the version line's start, the block's parts, the
// notice, and the screen profile of the resolution library.
#ifndef __cplusplus
#define SS_ICON 0x0003L
#endif
#define IDC_ABOUT_ICON 1260
#define IDC_ABOUT_VERSION 1251
#define IDC_ABOUT_BAND 1306
#define IDC_ABOUT_TEXT 1256
#define IDC_ABOUT_PICTURE 1262
#define IDC_ABOUT_NOTICE 1259
#define IDI_SETTINGS_ABOUT 159
#define IDB_SETTINGS_ABOUT 118
#define IDS_ABOUT_VERSION 40310
#define IDS_ABOUT_TEXT_FIRST 40328
#define IDS_ABOUT_TEXT_SECOND 40329
#define IDS_ABOUT_TEXT_UNUSED 40330
#define IDS_ABOUT_TEXT_THIRD 40331
#define IDS_ABOUT_TEXT_FOURTH 40332
#define IDS_ABOUT_NOTICE 40333
#define IDS_SCREEN_PROFILE 40904
// ---- END of the settings sheet ----

// ---- The Inbox reply menu (Lunkett) ----
// The items the menu extension adds to the Inbox's menus: Settings, and the
// three kinds of reply in each reply cascade (the voice-mail one a format
// over the voice-mail type's name). The help topic is the library's, which
// its settings pages show.
#define IDS_REPLY_MENU_SETTINGS 40294
#define IDS_REPLY_MENU_SMS 41130
#define IDS_REPLY_MENU_MMS 41131
#define IDS_REPLY_MENU_VOICEMAIL 41132
#define IDS_HELP_SETTINGS_TOPIC 40819
// ---- END of the Inbox reply menu ----
// ---- The media picker dialog ----
// Its soft keys (Select, and a menu with the item commands, the View
// sub-menu at position 5, the captures and Cancel), the sort sub-menu of
// IDM_FORMS_CONTEXT and its orders; the strip's text while the drop-down is
// open, the Select key's labels for a file and for a capture entry, the
// window title, and the preview command's text for a still picture.
#define IDM_MEDIA_PICKER_BAR 40939
#define IDM_MEDIA_VIEW_LIST 40927
#define IDM_MEDIA_VIEW_THUMBNAILS 40928
#define IDM_MEDIA_TAKE_PHOTO 40124
#define IDM_MEDIA_RECORD_VIDEO 40465
#define IDM_FORMS_CONTEXT_MEDIA_SORT 19
#define IDM_MEDIA_SORT_NAME 41138
#define IDM_MEDIA_SORT_SIZE 41139
#define IDM_MEDIA_SORT_DATE 41140
#define IDS_MEDIA_PICKER_FOLDERS 40289
#define IDS_MEDIA_PICKER_SELECT 40324
#define IDS_MEDIA_PICKER_TITLE 40811
#define IDS_MEDIA_PICKER_CAPTURE 40927
#define IDS_MEDIA_PICKER_PREVIEW 40952
// ---- END of the media picker dialog ----

#endif
