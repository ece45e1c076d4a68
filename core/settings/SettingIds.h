// The ids the system reads its settings by, one enum per settings table
// (core/SettingsTables.h). An id is the index of its row and of the value
// stored for it, so a number never changes; the same number names different
// settings in different tables. The names follow the rows' registry values.
#pragma once

// Integer settings: Config_GetDword and Config_SetDword.
enum SETTING_DWORD_ID {
    // The keys of the folders the transport files into, written for other
    // programs to find them (EntryID key; the voice-mail folder's is 196).
    SETTING_DWORD_ENTRYID_INBOX = 0,
    SETTING_DWORD_ENTRYID_OUTBOX = 1,
    SETTING_DWORD_ENTRYID_DELETED = 2,
    SETTING_DWORD_ENTRYID_SENT = 3,
    SETTING_DWORD_ENTRYID_NEWBOX = 4,
    SETTING_DWORD_ENTRYID_REPORTBOX = 5,
    // What the camera is asked for (Config\Capture); -1, the default of
    // each, leaves the choice to the camera, a size the screen's.
    SETTING_DWORD_PHOTO_RESOLUTION_WIDTH = 8,
    SETTING_DWORD_PHOTO_RESOLUTION_HEIGHT = 9,
    SETTING_DWORD_PHOTO_QUALITY = 10,
    SETTING_DWORD_VIDEO_FILE_RATIO = 13,
    SETTING_DWORD_VIDEO_MODE = 15,
    SETTING_DWORD_VIDEO_RESOLUTION_WIDTH = 16,
    SETTING_DWORD_VIDEO_RESOLUTION_HEIGHT = 17,
    SETTING_DWORD_PRIORITY = 18,
    SETTING_DWORD_EXPIRY_TIME = 19,
    SETTING_DWORD_MESSAGE_CLASS = 20,
    SETTING_DWORD_NEED_DELIVERY_REPORT = 21,
    SETTING_DWORD_NEED_READ_REPORT = 22,
    SETTING_DWORD_SEND_ANONYMOUSLY = 23,
    SETTING_DWORD_PRIORITY_FACTORY = 25,
    SETTING_DWORD_EXPIRY_TIME_FACTORY = 26,
    SETTING_DWORD_MESSAGE_CLASS_FACTORY = 27,
    SETTING_DWORD_NEED_DELIVERY_REPORT_FACTORY = 28,
    SETTING_DWORD_NEED_READ_REPORT_FACTORY = 29,
    SETTING_DWORD_SEND_ANONYMOUSLY_FACTORY = 30,
    // The attempts a send or retrieve gets (TryDefault): 0-4, anything else 5.
    SETTING_DWORD_TRY_DEFAULT = 36,
    // Registry value EnableDebug: the debug logs and the push dumps.
    SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP = 37,
    SETTING_DWORD_SUPPRESS_DELAYED_NOTIFY_RESP = 38,
    SETTING_DWORD_ENABLE_DEBUG = 39,
    // Registry value Enabledrmfl.
    SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK = 40,
    SETTING_DWORD_RECV_SIZE_LIMIT_TYPE = 44,
    SETTING_DWORD_ENABLE_GENERIC_PICKER = 54,
    SETTING_DWORD_ERROR_HANDLE_LEVEL = 56,
    SETTING_DWORD_ENABLE_INSERT_UTF8_BOM = 57,
    // A slide text is held to MaxCharsInSlide characters.
    SETTING_DWORD_ENABLE_SLIDE_CHARS_LIMIT = 58,
    SETTING_DWORD_NEED_FAIL_PROMPT = 59,
    SETTING_DWORD_TRANSPORT_READY_TIMEOUT = 60,
    // The read view opens the message details once its show has ended.
    SETTING_DWORD_NEED_DISPLAY_MSG_INFO = 61,
    SETTING_DWORD_NEED_DISPLAY_MMSC_STATUS_TEXT = 62,
    SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD = 65,
    // A protected picture may become a contact's photo, a protected sound a
    // ring tone.
    SETTING_DWORD_ALLOW_ASSIGN_DRM_PHOTO_TO_CONTACT = 66,
    SETTING_DWORD_ALLOW_ASSIGN_DRM_AUDIO_TO_RINGTONE = 67,
    SETTING_DWORD_SUPPORT_SENT_STATUS = 68,
    SETTING_DWORD_HIDE_NOTIFICATION = 69,
    SETTING_DWORD_SEND_EXPIRED_PDU = 70,
    SETTING_DWORD_SEND_REJECT_PDU = 72,
    // Registry value AutoDisconnect: an idle connection is dropped after a job.
    SETTING_DWORD_AUTO_DISCONNECT = 73,
    // Registry value AutoResend: the start-up sweep queues failed messages too.
    SETTING_DWORD_AUTO_RESEND = 74,
    SETTING_DWORD_APPEND_SPACE_TO_SUBJECT = 75,
    SETTING_DWORD_CAPTURE_ENABLE = 76,
    // Registry value ConnectviaMatchById: the profile names its connection by GUID.
    SETTING_DWORD_CONNECT_VIA_MATCH_BY_ID = 77,
    SETTING_DWORD_CREATE_MESSAGE_FOLDER = 78,
    SETTING_DWORD_DEFAULT_RESOLUTION = 79,
    SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY = 80,
    SETTING_DWORD_MAX_SLIDES = 82,
    // A recording put into a slide is also kept in the records folder.
    SETTING_DWORD_ENABLE_SAVE_RECORD = 83,
    SETTING_DWORD_REJECT_ALL_MESSAGE = 84,
    SETTING_DWORD_DENY_ANONYMOUS_MSG = 85,
    SETTING_DWORD_ALLOW_SEND_READ_REPORT = 86,
    // The hypertext view's automatic scroll: its step interval and the delay
    // before the first step.
    SETTING_DWORD_TEXT_VSCROLL_TIMEOUT = 88,
    SETTING_DWORD_TEXT_VSCROLL_DELAY_TIME = 90,
    // The least room, in bytes, a recording needs left in the message.
    SETTING_DWORD_MINIMUM_RECORD_SIZE = 92,
    // How many expiry and delivery-time choices the send options offer.
    SETTING_DWORD_EXPIRATION_COUNT = 93,
    SETTING_DWORD_DELIVERY_TIME_COUNT = 94,
    SETTING_DWORD_IS_TEST_ROAM = 95,
    SETTING_DWORD_IS_ROAMING = 96,
    SETTING_DWORD_IS_SUPPORT_DRM = 97,
    // A report the user has seen is deleted when its view is left with Done.
    SETTING_DWORD_DELETE_REPORT_AFTER_READ = 98,
    SETTING_DWORD_SLIDE_DURATION = 100,
    SETTING_DWORD_MAX_DURATION = 101,
    // A received sound may be saved and assigned as a ring tone.
    SETTING_DWORD_ENABLE_SAVE_AUDIO_OBJECT = 102,
    SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE = 103,
    SETTING_DWORD_RECORD_TYPE = 104,
    SETTING_DWORD_ENABLE_CDMA_TIME_STAMP = 105,
    // Milliseconds a bubble stays on screen before it goes to the tray.
    SETTING_DWORD_NOTIFICATION_DISPLAY_TIME = 106,
    SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT = 109,
    // How strictly a new message keeps to the content classes: 0 restricted,
    // 1 warning, 2 free.
    SETTING_DWORD_DEFAULT_CREATION_MODE = 110,
    // Received objects may be saved, assigned to a contact, and a vCard or
    // vCalendar opened.
    SETTING_DWORD_ENABLE_SAVE_OBJECT = 113,
    SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT = 114,
    SETTING_DWORD_INBOX_DISP_TIME_TYPE = 116,
    SETTING_DWORD_INSERT_TIME_STAMP_WHEN_SENDING = 117,
    SETTING_DWORD_NEED_PROMPT_USER_WHEN_CANCEL_OR_POSTPONE_DOWNLOAD = 118,
    SETTING_DWORD_SUPPORT_EMOTICON = 119,
    SETTING_DWORD_SUPPORT_BLACK_LIST = 120,
    // Registry value SupportFavoriteIE: the slide text editor offers favourites.
    SETTING_DWORD_SUPPORT_FAVORITE_IE = 121,
    SETTING_DWORD_HIDE_DLG_CONTROL = 122,
    SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE = 123,
    SETTING_DWORD_SEND_DELIVERY_TIME_IN_ABSOLUTE = 124,
    // Content class n's size limit is setting 124 + n (1 text, 2 image rich,
    // 3 video rich).
    SETTING_DWORD_CONTENT_CLASS_LIMIT_BASE = 124,
    // Registry value MMSEventTimeOut: how long the event hub lets a state
    // settle before it reports the clearing direction.
    SETTING_DWORD_MMS_EVENT_TIMEOUT = 128,
    SETTING_DWORD_NEED_ADD_SPACE_AFTER_FW_RE = 129,
    SETTING_DWORD_TEL_MATCH_LENGTH = 130,
    SETTING_DWORD_PROMPT_FOR_ACTIVE_CONNECTION = 131,
    SETTING_DWORD_AUTO_APPEND_SUBJECT = 132,
    SETTING_DWORD_DENY_ADVERTISEMENT_MSG = 133,
    // Registry value PlayerIdleTime: how long (ms) a slide show paused by a
    // tap or a scroll waits before it plays on; 0 leaves it playing.
    SETTING_DWORD_PLAYER_IDLE_TIME = 134,
    SETTING_DWORD_RESERVED_SPACE = 137,
    SETTING_DWORD_CDMA_TIME = 138,
    SETTING_DWORD_MAX_SUBJECT = 139,
    SETTING_DWORD_MAX_PHONE_CHARS = 140,
    SETTING_DWORD_MIN_PHONE_CHARS = 141,
    SETTING_DWORD_MAX_EMAIL_CHARS = 143,
    SETTING_DWORD_MIN_EMAIL_CHARS = 144,
    SETTING_DWORD_MAX_RECIPIENTS = 145,
    SETTING_DWORD_MAX_CHARS_IN_SLIDE = 146,
    // The message size is held to the send limit before a draft is kept or a
    // template saved.
    SETTING_DWORD_NEED_CHECK_MSG_SIZE = 147,
    SETTING_DWORD_CAMERA_VIDEO_PROFILE = 148,
    // The Inbox's own "keep sent messages" (HKCU).
    SETTING_DWORD_SAVE_SENT = 159,
    // The wallpaper's transparency in percent: two rows of the one value
    // "Transparency", the first written, the second read.
    SETTING_DWORD_TRANSPARENCY_SAVED = 161,
    SETTING_DWORD_TRANSPARENCY = 162,
    // The platform's MMS unread count (HKCU), which the transport keeps.
    SETTING_DWORD_MMS_UNREAD_COUNT = 163,
    SETTING_DWORD_SUPPORT_FDN = 165,
    SETTING_DWORD_FDN_EMULATOR = 166,
    // Worked out from the voice-mail message type (Config_GetDword); its row
    // is never read.
    SETTING_DWORD_VOICEMAIL_REGISTERED = 167,
    // The radio's data contexts, the platform's cellular connection count and
    // the network's context limit (registry values Contexts, Count and
    // NetworkContexts).
    SETTING_DWORD_CONTEXTS = 168,
    SETTING_DWORD_FDN_TEST_COUNT = 169,
    SETTING_DWORD_CELLULAR_CONNECTION_COUNT = 170,
    SETTING_DWORD_SUPPORT_EXIF = 171,
    SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT = 172,
    // A forwarded message gets the signature too.
    SETTING_DWORD_SUPPORT_SIGNATURE_WHEN_FORWARD = 174,
    // The least room a capture must have left in the message.
    SETTING_DWORD_MIN_CAPTURE_PHOTO_SIZE = 175,
    SETTING_DWORD_MIN_CAPTURE_VIDEO_SIZE = 176,
    // How the media picker sorts a folder: the key (name, size, date) in the
    // high half, 1 in the low half for ascending.
    SETTING_DWORD_FILE_SORT_TYPE = 178,
    SETTING_DWORD_NETWORK_CONTEXTS = 180,
    // The platform's voice-mail unread count (HKCU).
    SETTING_DWORD_VOICEMAIL_UNREAD_COUNT = 187,
    SETTING_DWORD_DEFINE_MARBEK_VERSION = 188,
    // The signature stays the message's last slide.
    SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE = 189,
    SETTING_DWORD_SUPPORT_DOWNLOAD_CANCEL = 191,
    // The security policy value 00001033: pushes may be taken from the router.
    SETTING_DWORD_PUSH_POLICY = 181,
    // The camera's disabling conditions (CSPValue): 0 while it may capture.
    SETTING_DWORD_CAMERA_DISABLING_CONDITIONS = 182,
    // The recipient limit of a voice-mail message when not 0.
    SETTING_DWORD_MAX_VM_RECIPIENTS = 183,
    // Once media are in, the template is not changed (but in a video message).
    // SMSInboxThreadingDisabled: the Inbox shows no conversations.
    SETTING_DWORD_SMS_INBOX_THREADING_DISABLED = 184,
    SETTING_DWORD_RESTRICT_USE_TEMPLATE = 185,
    SETTING_DWORD_IS_SUPPORT_CDMA = 192,
    SETTING_DWORD_IS_PEXTON_VERSION = 193,
    SETTING_DWORD_IS_SIMULATE_VOICEMAIL = 194,
    // Registry value VMUnreadCount: the voice-mail folder's unread count.
    SETTING_DWORD_VM_UNREAD_COUNT = 195,
    SETTING_DWORD_ENTRYID_VOICEMAIL = 196,
    SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID = 197,
    SETTING_DWORD_APPEND_URI = 200,
    SETTING_DWORD_IS_SUPPORT_TOLLAN = 201,
    SETTING_DWORD_MULTI_NETWORK_FLAG = 202,
    SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE = 203,
    SETTING_DWORD_JUDGE_3G_METHOD = 205,
    SETTING_DWORD_3G_INDICATOR = 206,
    SETTING_DWORD_DATE_USE_LOCAL_TIME = 207,
    // InsertMenuitemIndex: the conversation menu's submenu the capture
    // commands take over.
    SETTING_DWORD_INSERT_MENUITEM_INDEX = 209,
    SETTING_DWORD_NEED_JUDGE_CAMERA_SENSOR = 212,
    SETTING_DWORD_CAMERA_SENSOR_TYPE = 213,
    // The voice recorder: the share, in percent, of a sound's room that a
    // recording may fill, and whether a QCELP recording's time is the new
    // encoder's own.
    SETTING_DWORD_RECORD_RATIO = 164,
    SETTING_DWORD_USE_NEW_QCELP_ENCODER = 208,
    // ---- The read view: the full-screen button on its player bar, a still
    // picture shown without player bar, and whether a message plays at once.
    SETTING_DWORD_SUPPORT_FULL_SCREEN_PLAYER = 64,
    SETTING_DWORD_STILL_IMAGE_HIDE_PLAYBAR = 179,
    SETTING_DWORD_MSG_AUTO_PLAY = 190,
    // ---- END of the read view's
    // ---- The settings sheet: how many entries each size list of the MMS
    // server dialog offers (at most 5), the ports and the timeout a profile
    // is stored with, whether reports may be asked for and profiles edited,
    // the notification "Options" values whose bit 3 the options page shows,
    // whether the retrieval choice ignores roaming, and where the reply
    // items sit in the Inbox's menus.
    SETTING_DWORD_WAP1_SEND_COUNT = 32,
    SETTING_DWORD_WAP2_SEND_COUNT = 33,
    SETTING_DWORD_WAP1_RECV_COUNT = 34,
    SETTING_DWORD_WAP2_RECV_COUNT = 35,
    SETTING_DWORD_WAP1_DEFAULT_PORT = 41,
    SETTING_DWORD_WAP2_DEFAULT_PORT = 42,
    SETTING_DWORD_HTTPS_DEFAULT_PORT = 43,
    SETTING_DWORD_WAP_DEFAULT_TIMEOUT = 45,
    SETTING_DWORD_REPORT_ALLOWED = 47,
    SETTING_DWORD_ENABLE_SERVER_EDIT = 91,
    SETTING_DWORD_NOTIFY_OPTIONS_FIRST = 154,
    SETTING_DWORD_NOTIFY_OPTIONS_SECOND = 155,
    SETTING_DWORD_NOTIFY_OPTIONS_THIRD = 156,
    SETTING_DWORD_NOTIFY_OPTIONS_FOURTH = 157,
    SETTING_DWORD_NOTIFY_OPTIONS_FIFTH = 158,
    SETTING_DWORD_NOTIFY_OPTIONS_SIXTH = 173,
    SETTING_DWORD_IGNORE_ROAM_STATUS = 177,
    SETTING_DWORD_SENT_BOX_MENU_CONTROL = 211,
    // ---- END of the settings sheet's
};

// String settings: Config_GetString and Config_SetString.
enum SETTING_STRING_ID {
    SETTING_STRING_TRANSPORT_PATH = 3,
    SETTING_STRING_SMS_CLASS_NAME = 7,
    SETTING_STRING_MMS_CLASS_NAME = 8,
    SETTING_STRING_EMAIL_CLASS_NAME = 9,
    SETTING_STRING_IMAGE_FILTER = 10,
    SETTING_STRING_AUDIO_FILTER = 11,
    SETTING_STRING_VIDEO_FILTER = 12,
    // Registry value FilterForGenericObjPickerShow.
    SETTING_STRING_PICKER_SHOW_FILTER = 13,
    // Registry value FilterForGenericObjPickerHide.
    SETTING_STRING_PICKER_HIDE_FILTER = 14,
    SETTING_STRING_PIM_FILTER = 15,
    // Registry value MediaPlayerSupportFilter.
    SETTING_STRING_MEDIA_PLAYER_FILTER = 16,
    // The extensions a restricted message may hold.
    SETTING_STRING_CREATION_FILTER = 17,
    SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT = 18,
    SETTING_STRING_ALPHA_TAG = 19,
    SETTING_STRING_DOMAIN = 20,
    SETTING_STRING_COUNTRY_CODE = 23,
    SETTING_STRING_CDMA_MDN = 24,
    SETTING_STRING_OPERATOR_BAK_NAME = 27,
    // The same registry value as folder setting 7, written back with the
    // file name of the display language.
    SETTING_STRING_CANNED_TEXT_FILE = 29,
    SETTING_STRING_CURRENT_OPERATOR = 30,
    // The device owner's telephone number (Owner, HKCU).
    SETTING_STRING_OWNER_TELEPHONE = 33,
    SETTING_STRING_VOICEMAIL_CLASS = 37,
    // Read under a key worked out from SETTING_STRING_VOICEMAIL_CLASS.
    SETTING_STRING_VOICEMAIL_NAME = 39,
    SETTING_STRING_VIDRA_CLASS_NAME = 42,
    // The voice-mail bubble's title.
    SETTING_STRING_NEW_VMAIL_TITLE = 45,
    // The line after the count of new voice mails.
    SETTING_STRING_NEW_VMAIL_PROMPT = 46,
    // The registered clients (JSRClientInfo), read with the larger capacity
    // of Config_StringCapacity.
    SETTING_STRING_CLIENT_LIST = 47,
    SETTING_STRING_CHARACTER_XML_PATH = 48,
    // The MDN carrier headers of each edition: first in the header set every
    // phone sends, then in the second set a phone serving two networks uses.
    SETTING_STRING_NVX_MDN = 28,
    SETTING_STRING_PEXTON_MDN = 44,
    SETTING_STRING_TOLLAN_MDN = 49,
    SETTING_STRING_TOLLAN_MDN2 = 50,
    SETTING_STRING_NVX_MDN2 = 51,
    SETTING_STRING_PEXTON_MDN2 = 52,
    // Registry value VelmoraTestNvxIMSI: a whole IMSI that counts as a home SIM.
    SETTING_STRING_TEST_NVX_IMSI = 53,
    // Registry value MediaPickerFilter: ';'-list of paths the pickers' grids
    // never show.
    SETTING_STRING_MEDIA_PICKER_FILTER = 54,
    // The messaging accounts a compose request names, by message class.
    SETTING_STRING_SMS_ACCOUNT = 4,
    SETTING_STRING_MMS_ACCOUNT = 5,
    SETTING_STRING_EMAIL_ACCOUNT = 6,
    SETTING_STRING_VOICEMAIL_ACCOUNT = 38,
    SETTING_STRING_VIDRA_ACCOUNT = 43,
    // ---- The read view: "SMS..." puts the text-message reply first.
    SETTING_STRING_SMS_REPLY_MENU_ORDER = 40,
    SETTING_STRING_MMS_REPLY_MENU_ORDER = 41,
    // ---- END of the read view's
};

// Folder and file paths: Config_GetFolder.
enum SETTING_FOLDER_ID {
    SETTING_FOLDER_PICTURE = 0,
    SETTING_FOLDER_VIDEO = 1,
    SETTING_FOLDER_SOUND = 2,
    SETTING_FOLDER_GENERIC = 4,
    SETTING_FOLDER_UNKNOWN = 5,
    SETTING_FOLDER_UA_CONTENTS = 6,
    // A file: the quick-text file of the compose form.
    SETTING_FOLDER_CANNED_TEXT = 7,
    SETTING_FOLDER_BLACK_LIST = 8,
    // Registry value RecordPath: where recordings are kept.
    SETTING_FOLDER_RECORD = 9,
    SETTING_FOLDER_TEMPLATES = 10,
    SETTING_FOLDER_DRM_TEMP = 11,
    SETTING_FOLDER_IMAGE_DECODER = 12,
    SETTING_FOLDER_VIDEO_DECODER = 13,
    SETTING_FOLDER_AUDIO_DECODER = 14,
    SETTING_FOLDER_SVG_DECODER = 15,
    SETTING_FOLDER_SVG_FONT = 16,
    // Kept with the protocol settings rather than the other folders.
    SETTING_FOLDER_DEBUG = 17,
    SETTING_FOLDER_EMOTICON = 18,
};

// The last folder a picker was in, per kind: Config_GetCurrentFolder and
// Config_SetCurrentFolder.
enum SETTING_CURRENT_FOLDER_ID {
    SETTING_CURRENT_FOLDER_PICTURE = 0,
    SETTING_CURRENT_FOLDER_VIDEO = 1,
    SETTING_CURRENT_FOLDER_SOUND = 2,
    // Pictures and videos chosen together.
    SETTING_CURRENT_FOLDER_VISUAL = 3,
    SETTING_CURRENT_FOLDER_GENERIC = 4,
};

// The bit masks Config_TestSettingBits tests, by group.
enum SETTING_BITS_GROUP {
    SETTING_BITS_HIDE_DLG_CONTROL = 1,
    SETTING_BITS_CAPTURE_ENABLE = 2,
    SETTING_BITS_CREATE_MESSAGE_FOLDER = 3,
};

// Numbered value lists: Config_GetNumberedDwords.
enum SETTING_NUMBERED_ID {
    // "Expiration1", ... and "DeliveryTime1", ...: the send options' choices
    // in seconds, 0 for none.
    SETTING_NUMBERED_EXPIRATION = 4,
    SETTING_NUMBERED_DELIVERY_TIME = 5,
    // "Interval1", "Interval2", ...: the retry-thread ticks before each retry.
    SETTING_NUMBERED_RETRY_INTERVAL = 6,
};
