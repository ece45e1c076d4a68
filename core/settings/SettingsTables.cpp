/*
 * Holds the registry places and built-in defaults of the settings as constant tables and finds
 * rows in them by id; nothing here touches the registry. Settings.cpp takes a row from a
 * Setting_Find function, reads the key and value it names, and falls back to the row's default
 * where it has one. In all tables but the custom keys a row's id is its index, which the
 * static_asserts prove while compiling, so those lookups are a bounds check and one array access.
 * Rows are read-only and live as long as the program, so the pointers and spans handed out are not
 * freed.
 */
#include "core/settings/SettingsTables.h"

#include <algorithm>
#include <iterator>

namespace {

// Short names for the root column of the rows. The tables are constexpr, so this column needs
// constant expressions; the HKEY_ macros of the Windows headers cast integers to pointers and do
// not qualify.
constexpr SETTING_ROOT HKLM = SETTING_ROOT_HKLM;
constexpr SETTING_ROOT HKCU = SETTING_ROOT_HKCU;

// Integer rows 0 to 5 and row 196. They share a key although their ids lie far apart, because a
// row's place in the table follows its id and not its key.
constexpr WCHAR kEntryId[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\EntryID";
// Integer rows 6 to 17. Their default, DWORD(-1), is 0xFFFFFFFF, so a missing value can be told
// from a stored 0.
constexpr WCHAR kCapture[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Capture";
// The same path as kUiKey in ConfigMarkers.cpp, where the IPC marker is a value that has no row
// here. Changing this text alone would leave the marker under the old key.
constexpr WCHAR kUi[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
// Integer rows 18 to 31, in two runs of seven: the value in use and, 7 ids later, the one whose
// name ends in Fac. Priority is 18 and PriorityFac 25, ReplyCharging is 24 and ReplyChargingFac
// 31.
constexpr WCHAR kSendOption[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI\\SendOption";
// Shared by integer rows 32 to 35, the Count values, and by numbered lists 0 to 3, the Limit
// values. Wap1SendCount and Wap1SendLimit1 thus lie side by side in one key.
constexpr WCHAR kSizeLimit[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI\\SizeLimit";
// Holds integer row 36 and the values of numbered list 6, Interval1, Interval2 and so on.
constexpr WCHAR kTryLimit[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI\\TryLimit";
// Besides integer rows 37 to 47 and 200 and string rows 25 to 27, this key holds the path of
// folder row 17, which Setting_FolderKeyPath sends here.
constexpr WCHAR kMm1[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
// Config_GetFdnTestNumber has no row of its own for the FdnNum values: it borrows the key path of
// integer row 166. Moving that row to another key moves the test numbers with it.
constexpr WCHAR kFdnTest[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\FdnTest";
// The folder rows carry no key path, so this key reaches them through Setting_FolderKeyPath. The
// current-folder values and string row 29 lie here too.
constexpr WCHAR kFolder[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder";
// The carrier header keys have always been spelled this way; keys compare
// without regard to case, so they sit beside the other mm1 keys.
constexpr WCHAR kWspHeader[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader";
// String rows 50, 51 and 52 repeat the value names of rows 49, 28 and 44, so only the key tells
// the two header sets apart. Config_RemoveMdnHeader takes the key from the row it finds, and a row
// given the wrong one of these two keys would make it delete from the other set.
constexpr WCHAR kWspHeader2[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader2";
// Ends in a backslash, unlike the keys above, because it is the beginning of a key path: a subkey
// name has to be put directly behind it.
constexpr WCHAR kMmscSettingPrefix[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\MMSCSetting\\";

// Integer settings. Bit masks: 76 CaptureEnable, 78 CreateMessageFolder (bit 1
// the system's own MMS inbox folder, bit 2 its own report box) and 122
// HideDlgControl. 161 and 162 read one value. 167 is worked out from the
// voice-mail message type (Config_GetDword); its row is never read. 196 holds
// the voice-mail folder's entry id beside the other folders' ones.
constexpr SETTING_DWORD kDwords[] = {
    {0, kEntryId, u"Inbox", 0, HKLM},
    {1, kEntryId, u"Outbox", 0, HKLM},
    {2, kEntryId, u"Deleted Items", 0, HKLM},
    {3, kEntryId, u"Sent Items", 0, HKLM},
    {4, kEntryId, u"Newbox", 0, HKLM},
    {5, kEntryId, u"Reportsbox", 0, HKLM},
    {6, kCapture, u"PhotoLandscape", DWORD(-1), HKLM},
    {7, kCapture, u"PhotoRes", DWORD(-1), HKLM},
    {8, kCapture, u"PhotoResolutionWidth", DWORD(-1), HKLM},
    {9, kCapture, u"PhotoResolutionHeight", DWORD(-1), HKLM},
    {10, kCapture, u"PhotoQuality", DWORD(-1), HKLM},
    {11, kCapture, u"VideoLandscape", DWORD(-1), HKLM},
    {12, kCapture, u"VideoRes", DWORD(-1), HKLM},
    {13, kCapture, u"VideoFileRatio", DWORD(-1), HKLM},
    {14, kCapture, u"VideoFormat", DWORD(-1), HKLM},
    {15, kCapture, u"VideoMode", DWORD(-1), HKLM},
    {16, kCapture, u"VideoResolutionWidth", DWORD(-1), HKLM},
    {17, kCapture, u"VideoResolutionHeight", DWORD(-1), HKLM},
    {18, kSendOption, u"Priority", 0, HKLM},
    {19, kSendOption, u"ExpiryTime", 0, HKLM},
    {20, kSendOption, u"MessageClass", 0, HKLM},
    {21, kSendOption, u"NeedDeliveryReport", 0, HKLM},
    {22, kSendOption, u"NeedReadReport", 0, HKLM},
    {23, kSendOption, u"SendAnonymously", 0, HKLM},
    {24, kSendOption, u"ReplyCharging", 0, HKLM},
    {25, kSendOption, u"PriorityFac", 0, HKLM},
    {26, kSendOption, u"ExpiryTimeFac", 0, HKLM},
    {27, kSendOption, u"MessageClassFac", 0, HKLM},
    {28, kSendOption, u"NeedDeliveryReportFac", 0, HKLM},
    {29, kSendOption, u"NeedReadReportFac", 0, HKLM},
    {30, kSendOption, u"SendAnonymouslyFac", 0, HKLM},
    {31, kSendOption, u"ReplyChargingFac", 0, HKLM},
    {32, kSizeLimit, u"Wap1SendCount", DWORD(-1), HKLM},
    {33, kSizeLimit, u"Wap2SendCount", DWORD(-1), HKLM},
    {34, kSizeLimit, u"Wap1RecvCount", DWORD(-1), HKLM},
    {35, kSizeLimit, u"Wap2RecvCount", DWORD(-1), HKLM},
    {36, kTryLimit, u"TryDefault", DWORD(-1), HKLM},
    {37, kMm1, u"SendDelayedNotifyResp", 0, HKLM},
    {38, kMm1, u"SuppressDelayedNotifyResp", 1, HKLM},
    {39, kMm1, u"EnableDebug", 4, HKLM},
    {40, kMm1, u"Enabledrmfl", 0, HKLM},
    {41, kMm1, u"WAP1DefaultPort", 9201, HKLM},
    {42, kMm1, u"WAP2DefaultPort", 80, HKLM},
    {43, kMm1, u"HTTPSDefaultPort", 443, HKLM},
    {44, kMm1, u"RecvSizeLimitType", 0, HKLM},
    {45, kMm1, u"WAPDefaultTimeout", 5000, HKLM},
    {46, kMm1, u"HTTPDefaultTimeout", 300000, HKLM},
    {47, kMm1, u"ReportAllowed", 1, HKLM},
    {48, kUi, u"EnableReceivePrompt", 0, HKLM},
    {49, kUi, u"EnableReceiveNotify", 0, HKLM},
    {50, kUi, u"EnableDownloadedPrompt", 0, HKLM},
    {51, kUi, u"EnableDownloadedNotify", 0, HKLM},
    {52, kUi, u"EnableSentPrompt", 0, HKLM},
    {53, kUi, u"EnableSentNotify", 0, HKLM},
    {54, kUi, u"EnableGenericPicker", 0, HKLM},
    {55, kUi, u"IsShowServerResponseText", 0, HKLM},
    {56, kUi, u"ErrorHandleLevel", 0, HKLM},
    {57, kUi, u"EnableInsertUTF8BOM", 1, HKLM},
    {58, kUi, u"EnableSlideCharsLimit", 0, HKLM},
    {59, kUi, u"NeedFailPrompt", 1, HKLM},
    {60, kUi, u"TransportReadyTimeOut", 60000, HKLM},
    {61, kUi, u"NeedDisplayMsgInfo", 1, HKLM},
    {62, kUi, u"NeedDisplayMMSCStatusText", 1, HKLM},
    {63, kUi, u"EnableAutoRecvPrompt", 0, HKLM},
    {64, kUi, u"SupportFullScreenPlayer", 0, HKLM},
    {65, kUi, u"EnableForwardWithoutDownload", 0, HKLM},
    {66, kUi, u"AllowAssignDRMPhotoToContact", 0, HKLM},
    {67, kUi, u"AllowAssignDRMAudioToRingtone", 0, HKLM},
    {68, kUi, u"SupportSentStatus", 0, HKLM},
    {69, kUi, u"HideNotification", 0, HKLM},
    {70, kUi, u"SendExpiredPDU", 0, HKLM},
    {71, kUi, u"EnableReportPrompt", 0, HKLM},
    {72, kUi, u"SendRejectPDU", 1, HKLM},
    {73, kUi, u"AutoDisconnect", 0, HKLM},
    {74, kUi, u"AutoResend", 0, HKLM},
    {75, kUi, u"AppendSpaceToSubject", 0, HKLM},
    {76, kUi, u"CaptureEnable", 0, HKLM},
    {77, kUi, u"ConnectviaMatchById", 0, HKLM},
    {78, kUi, u"CreateMessageFolder", 0, HKLM},
    {79, kUi, u"DefaultResolution", 5, HKLM},
    {80, kUi, u"DownloadHomeNetworkOnly", 0, HKLM},
    {81, kUi, u"EnableAddressMatch", 1, HKLM},
    {82, kUi, u"MaxSlides", 9, HKLM},
    {83, kUi, u"EnableSaveRecord", 0, HKLM},
    {84, kUi, u"RejectAllMessage", 0, HKLM},
    {85, kUi, u"DenyAnonymousMsg", 0, HKLM},
    {86, kUi, u"AllowSendReadReport", 1, HKLM},
    {87, kUi, u"TextHScrollTimeOut", 50, HKLM},
    {88, kUi, u"TextVScrollTimeOut", 300, HKLM},
    {89, kUi, u"TextHScrollDelayTime", 1000, HKLM},
    {90, kUi, u"TextVScrollDelayTime", 1000, HKLM},
    {91, kUi, u"EnableServerEdit", 1, HKLM},
    {92, kUi, u"MinimumRecordSize", 10240, HKLM},
    {93, kUi, u"ExpirationCount", 0, HKLM},
    {94, kUi, u"DeliveryTimeCount", 0, HKLM},
    {95, kUi, u"IsTestRoam", 0, HKLM},
    {96, kUi, u"IsRoaming", 0, HKLM},
    {97, kUi, u"IsSupportDrm", 1, HKLM},
    {98, kUi, u"IsDeleteReportAfterRead", 0, HKLM},
    {99, kUi, u"AlwaysChooseCustom", 0, HKLM},
    {100, kUi, u"SlideDuration", 2000, HKLM},
    {101, kUi, u"MaxDuration", 600000, HKLM},
    {102, kUi, u"EnableSaveAudioObject", 1, HKLM},
    {103, kUi, u"EnableRemoveCountryCode", 0, HKLM},
    {104, kUi, u"RecordType", 0, HKLM},
    {105, kUi, u"EnableCDMATimeStamp", 0, HKLM},
    {106, kUi, u"NotificationDisplayTime", 5000, HKLM},
    {107, kUi, u"FlightModeOffTime", 10000, HKLM},
    {108, kUi, u"SupportReadReport", 1, HKLM},
    {109, kUi, u"VidraSlideCountLimit", 1, HKLM},
    {110, kUi, u"DefaultCreationMode", 2, HKLM},
    {111, kUi, u"NeedRecvSizeLimitCtrl", 0, HKLM},
    {112, kUi, u"SupportSendAnonymous", 0, HKLM},
    {113, kUi, u"EnableSaveObject", 0, HKLM},
    {114, kUi, u"NeedInsertRootLayout", 1, HKLM},
    {115, kUi, u"ConnResumeTime", 60, HKLM},
    {116, kUi, u"InboxDispTimeType", 1, HKLM},
    {117, kUi, u"InsertTimeStampWhenSending", 0, HKLM},
    {118, kUi, u"NeedPromptUserWhenCancelOrPostponeDownload", 1, HKLM},
    {119, kUi, u"SupportEmoticon", 0, HKLM},
    {120, kUi, u"SupportBlackList", 1, HKLM},
    {121, kUi, u"SupportFavoriteIE", 0, HKLM},
    {122, kUi, u"HideDlgControl", 0, HKLM},
    {123, kUi, u"SendExpireTimeInAbsolute", 0, HKLM},
    {124, kUi, u"SendDeliveryTimeInAbsolute", 0, HKLM},
    {125, kUi, u"MMContentClassTextSizeLimit", 30720, HKLM},
    {126, kUi, u"MMContentClassImageRichSizeLimit", 102400, HKLM},
    {127, kUi, u"MMContentClassVideoRichSizeLimit", 307200, HKLM},
    {128, kUi, u"MMSEventTimeOut", 60000, HKLM},
    {129, kUi, u"NeedAddSpaceAfterFwRe", 0, HKLM},
    {130, kUi, u"TelMatchLength", 9, HKLM},
    {131, kUi, u"PromptForActiveConnection", 0, HKLM},
    {132, kUi, u"AutoAppendSubject", 0, HKLM},
    {133, kUi, u"DenyAdvertisementMsg", 0, HKLM},
    {134, kUi, u"PlayerIdleTime", 5000, HKLM},
    {135, kUi, u"SupportTxtAutoScroll", 1, HKLM},
    {136, kUi, u"MMSSettingInCompose", 0, HKLM},
    {137, kUi, u"ReservedSpace", 1024, HKLM},
    {138, kUi, u"CdmaTime", 0, HKLM},
    {139, kUi, u"MaxSubject", 40, HKLM},
    {140, kUi, u"MaxPhoneChars", 20, HKLM},
    {141, kUi, u"MinPhoneChars", 3, HKLM},
    {142, kUi, u"MaxRecipientsChars", 312, HKLM},
    {143, kUi, u"MaxEmailChars", 48, HKLM},
    {144, kUi, u"MinEmailChars", 5, HKLM},
    {145, kUi, u"MaxRecipients", 20, HKLM},
    {146, kUi, u"MaxCharsInSlide", 1000, HKLM},
    {147, kUi, u"NeedCheckMsgSize", 0, HKLM},
    {148, u"\\Software\\Microsoft\\Pictures\\Camera\\OEM\\VideoProfile", u"OptionNum", 1, HKLM},
    {149, u"\\SOFTWARE\\Velmora\\Tessaly\\MMSEQUENCE", u"MMSEQUENCE", 0, HKLM},
    {150, u"\\ControlPanel\\Sounds\\RingTone0", u"Sound", 0, HKCU},
    {151, u"\\ControlPanel\\Sounds\\RingTone1", u"Sound", 0, HKCU},
    {152, u"\\ControlPanel\\SoundCategories\\System", u"InitVol", 0, HKCU},
    {153, u"\\ControlPanel\\SoundCategories\\Ring", u"InitVol", 0, HKCU},
    {154, u"\\ControlPanel\\Notifications\\{3C850505-06F3-5035-C8F9-C25F19A93AF1}", u"Options", 1, HKCU},
    {155, u"\\ControlPanel\\Notifications\\{3C850506-07F3-6035-E8F9-C29F19A93AF2}", u"Options", 1, HKCU},
    {156, u"\\ControlPanel\\Notifications\\{70C48D00-C1A6-43cf-B4C5-5B4E771E2462}", u"Options", 1, HKCU},
    {157, u"\\ControlPanel\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}", u"Options", 1, HKCU},
    {158, u"\\ControlPanel\\Notifications\\{3C781384-05F3-4035-A8F9-C23F19A93AF0}", u"Options", 1, HKCU},
    {159, u"\\Software\\Microsoft\\Inbox\\Settings", u"SaveSent", 1, HKCU},
    {160, kUi, u"PreventPowerOffWhenPlayAudio", 1, HKLM},
    {161, kUi, u"Transparency", 1, HKLM},
    {162, kUi, u"Transparency", 1, HKLM},
    {163, u"\\System\\State\\Messages\\MMS\\Unread", u"Count", 0, HKCU},
    {164, kUi, u"RecordRatio", 80, HKLM},
    {165, kUi, u"SupportFDN", 0, HKLM},
    {166, kFdnTest, u"FdnEmulator", 0, HKLM},
    {167, u"\\SOFTWARE\\Microsoft\\Inbox\\Svc\\SMS\\MsgClasses", u"IPM.VoiceMail", 0, HKLM},
    {168, u"\\Comm\\Cellular\\Ril", u"Contexts", 1, HKLM},
    {169, kFdnTest, u"Count", 10, HKLM},
    {170, u"\\System\\State\\Connections\\Cellular", u"Count", 0, HKLM},
    {171, kUi, u"SupportEXIF", 0, HKLM},
    {172, kUi, u"IsVoiceMailSupportText", 0, HKLM},
    {173, u"\\ControlPanel\\Notifications\\{0CD9B91C-BEA7-446d-9857-BD2F1E6BFE80}", u"Options", 1, HKCU},
    {174, kUi, u"SupportSignatureWhenForward", 1, HKLM},
    {175, kUi, u"MinimumCapturePhotoSize", 10240, HKLM},
    {176, kUi, u"MinimumCaptureVideoSize", 10240, HKLM},
    {177, kUi, u"IgnoreRoamStatus", 1, HKLM},
    {178, kUi, u"FileSortType", 1, HKLM},
    {179, kUi, u"StillImageHidePlaybar", 1, HKLM},
    {180, u"\\Comm\\Cellular\\Ril", u"NetworkContexts", DWORD(-1), HKLM},
    {181, u"\\Security\\Policies\\Policies", u"00001033", 1, HKLM},
    {182, u"\\System\\Pictures\\Camera\\OEM\\DisablingConditions", u"CSPValue", 0, HKLM},
    {183, kUi, u"MaxVMRecipients", 0, HKLM},
    {184, u"\\Software\\Microsoft\\Inbox\\Settings\\OEM", u"SMSInboxThreadingDisabled", 0, HKCU},
    {185, kUi, u"RestrictUseTemplate", 1, HKLM},
    {186, kUi, u"PlayVoiceMailWithSpeaker", 1, HKLM},
    {187, u"\\System\\State\\Messages\\Voicemail\\Unread", u"Count", 0, HKCU},
    {188, kUi, u"DefineMarbekVersion", 0, HKLM},
    {189, kUi, u"SignatureInLastSlide", 0, HKLM},
    {190, kUi, u"MsgAutoPlay", 1, HKLM},
    {191, kUi, u"SupportDownloadCancel", 1, HKLM},
    {192, kUi, u"IsSupportCDMA", 0, HKLM},
    {193, kUi, u"IsPextonVersion", 0, HKLM},
    {194, kUi, u"IsSimulateVoiceMail", 0, HKLM},
    {195, kUi, u"VMUnreadCount", 0, HKLM},
    {196, kEntryId, u"VoiceMail", 0, HKLM},
    {197, kUi, u"IsVoiceMailTypeValid", 0, HKLM},
    {198, kUi, u"PlayVoiceMMSWithSpeaker", 1, HKLM},
    {199, u"System\\State", u"Lock", 0, HKLM},
    {200, kMm1, u"AppendURI", 0, HKLM},
    {201, kUi, u"IsSupportTollan", 0, HKLM},
    {202, kUi, u"MultiNetworkFlag", 0, HKLM},
    {203, u"\\Security\\RIL", u"LastScannedNetworkType", 0, HKLM},
    {204, kUi, u"IsDisableVelmMMS", 0, HKLM},
    {205, kUi, u"Judge3GMethod", 0, HKLM},
    {206, u"\\ControlPanel\\PhoneExtendFunction\\CDMA", u"3G_Indicator", 0, HKCU},
    {207, kUi, u"DateUseLocalTime", 0, HKLM},
    {208, kUi, u"UseNewQcelpEncoder", 0, HKLM},
    {209, kUi, u"InsertMenuitemIndex", 2, HKLM},
    {210, kUi, u"FillInfoGetMsgID", 0, HKLM},
    {211, kUi, u"SentBoxMenuControl", 268566785, HKLM},
    {212, kUi, u"NeedJudgeCameraSensor", 0, HKLM},
    {213, u"\\Drivers\\BuiltIn\\Camera", u"SensorType", 1, HKLM},
};

// String settings. 26 and folder 17 read one value, so do 29 and folder 7;
// 39 is read under a key worked out from setting 37 (Config_GetString).
constexpr SETTING_STRING kStrings[] = {
    {0, kUi, u"ReceiveNotifyPath", HKLM},
    {1, kUi, u"DownloadedNotify", HKLM},
    {2, kUi, u"SentNotifyPath", HKLM},
    {3, kUi, u"TransportPath", HKLM},
    {4, kUi, u"SMSAccountName", HKLM},
    {5, kUi, u"MMSAccountName", HKLM},
    {6, kUi, u"EmailAccountName", HKLM},
    {7, kUi, u"SMSClassName", HKLM},
    {8, kUi, u"MMSClassName", HKLM},
    {9, kUi, u"EmailClassName", HKLM},
    {10, kUi, u"ImageFilter", HKLM},
    {11, kUi, u"AudioFilter", HKLM},
    {12, kUi, u"VideoFilter", HKLM},
    {13, kUi, u"FilterForGenericObjPickerShow", HKLM},
    {14, kUi, u"FilterForGenericObjPickerHide", HKLM},
    {15, kUi, u"PIMFilter", HKLM},
    {16, kUi, u"MediaPlayerSupportFilter", HKLM},
    {17, kUi, u"CreationFilter", HKLM},
    {18, kUi, u"AlphaTagDispTxt", HKLM},
    {19, kUi, u"AlphaTag", HKLM},
    {20, kUi, u"Domain", HKLM},
    {21, kUi, u"EmoticonPath", HKLM},
    {22, kUi, u"WarningForFileExtension", HKLM},
    {23, kUi, u"CountryCode", HKLM},
    {24, kUi, u"CdmaMdn", HKLM},
    {25, kMm1, u"DefaultSetting", HKLM},
    {26, kMm1, u"DebugPath", HKLM},
    {27, kMm1, u"OperatorBakName", HKLM},
    {28, kWspHeader, u"X-Nvx-MDN", HKLM},
    {29, kFolder, u"CannedtextFile", HKLM},
    {30, u"\\System\\State\\Phone", u"Current Operator Name", HKLM},
    {31, u"\\ControlPanel\\SoundCategories\\Notification", u"Script", HKCU},
    {32, u"\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}", u"Wave", HKCU},
    {33, u"\\ControlPanel\\Owner", u"Telephone", HKCU},
    {34, u"\\ControlPanel\\Sounds\\SMS", u"Sound", HKCU},
    {35, u"\\ControlPanel\\Home", u"BgImage", HKCU},
    {36, u"\\ControlPanel\\Home", u"CurBgImageName", HKCU},
    {37, kUi, u"VoiceMailClassName", HKLM},
    {38, kUi, u"VoiceMailAccountName", HKLM},
    {39, u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name", HKCU},
    {40, kUi, u"SMSReplyMenuOrder", HKLM},
    {41, kUi, u"MMSReplyMenuOrder", HKLM},
    {42, kUi, u"VidraClassName", HKLM},
    {43, kUi, u"VidraAccountName", HKLM},
    {44, kWspHeader, u"X-Pexton-MDN", HKLM},
    {45, kUi, u"NewVmailTitle", HKLM},
    {46, kUi, u"NewVmailPrompt", HKLM},
    {47, kUi, u"JSRClientInfo", HKLM},
    {48, kUi, u"CharacterXmlPath", HKLM},
    {49, kWspHeader, u"X-MDN", HKLM},
    {50, kWspHeader2, u"X-MDN", HKLM},
    {51, kWspHeader2, u"X-Nvx-MDN", HKLM},
    {52, kWspHeader2, u"X-Pexton-MDN", HKLM},
    {53, kUi, u"VelmoraTestNvxIMSI", HKLM},
    {54, kUi, u"MediaPickerFilter", HKLM},
};

// Each row gives id, value name, default path and whether the path is a folder. With TRUE,
// Config_GetFolder makes the folder and adds a missing backslash: a stored "\Pics" comes back as
// "\Pics\". With FALSE the path comes back as stored or as the default, and nothing is made; that
// holds for rows 9 and 18 too, though their defaults end in a backslash. A TRUE row needs a
// default that is not empty, since GetFolder looks at the last character. Row 17 reads the same
// value as string 26, row 7 the same as string 29.
constexpr SETTING_FOLDER kFolders[] = {
    {0, u"PicturePath", u"\\My Documents\\My Pictures\\", TRUE},
    {1, u"VideoPath", u"\\My Documents\\My Videos\\", TRUE},
    {2, u"SoundPath", u"\\My Documents\\My Sounds\\", TRUE},
    {3, u"PicturePath", u"\\My Documents\\My Pictures\\", TRUE},
    {4, u"GenericPath", u"\\My Documents\\", TRUE},
    {5, u"UnknownPath", u"\\My Documents\\", TRUE},
    {6, u"UAContentsPath", u"\\My Documents\\UAContents\\", TRUE},
    {7, u"CannedtextFile", u"\\My Documents\\UAContents\\CannedText_0409.bin", FALSE},
    {8, u"BlackListPath", u"\\My Documents\\UAContents\\Blacklist.txt", FALSE},
    {9, u"RecordPath", u"\\My Documents\\My Records\\", FALSE},
    {10, u"TemplatePath", u"\\My Documents\\UAContents\\Templates\\", TRUE},
    {11, u"DRMTempFolder", u"\\My Documents\\UAContents\\DRM\\", TRUE},
    {12, u"ImageDecPath", u"\\windows\\", TRUE},
    {13, u"VideoDecPath", u"\\windows\\", TRUE},
    {14, u"AudioDecPath", u"\\windows\\", TRUE},
    {15, u"SVGDecPath", u"\\windows\\", TRUE},
    {16, u"SVGFontPath", u"\\windows\\Arail.qfn", FALSE},
    {17, u"DebugPath", u"\\My Documents\\UAContents\\MMS Log\\", TRUE},
    {18, u"EmoticonPath", u"\\My Documents\\UAContents\\Emoticon\\", FALSE},
};

// The name is only a prefix: Config_GetNumberedDwords appends 1, 2 and so on, so three values of
// list 5 are DeliveryTime1, DeliveryTime2 and DeliveryTime3. The last column is the default of
// each missing number, 60 for Interval and 0 for the others. The name stands before the key here,
// while the integer and string rows have the key first; both are plain texts, so the compiler does
// not notice when they are swapped.
constexpr SETTING_NUMBERED_LIST kNumberedLists[] = {
    {0, u"Wap1SendLimit", kSizeLimit, 0},
    {1, u"Wap2SendLimit", kSizeLimit, 0},
    {2, u"Wap1RecvLimit", kSizeLimit, 0},
    {3, u"Wap2RecvLimit", kSizeLimit, 0},
    {4, u"Expiration", kUi, 0},
    {5, u"DeliveryTime", kUi, 0},
    {6, u"Interval", kTryLimit, 60},
};

// The values lie in the key of the configured folders, and the Cur_ prefix keeps them apart there:
// PicturePath is the configured path, Cur_PicturePath the last one used. The number in the last
// column equals the id in these five rows.
constexpr SETTING_CURRENT_FOLDER kCurrentFolders[] = {
    {0, u"Cur_PicturePath", 0},
    {1, u"Cur_VideoPath", 1},
    {2, u"Cur_SoundPath", 2},
    {3, u"Cur_VisualPath", 3},
    {4, u"Cur_GenericPath", 4},
};

// Ids are not indices here: from id 3 on, each video key stands before its picture key, so index 3
// holds id 4 and index 4 holds id 3. For this reason the table has no static_assert below and
// Setting_FindCustomKey searches it. Rows may be reordered freely, but an id must stay unique,
// because the search stops at the first match. The rows name whole keys, without a value name or a
// default.
constexpr SETTING_CUSTOM_KEY kCustomKeys[] = {
    {0, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Call Log\\InComing"},
    {1, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Call Log\\OutGoing"},
    {2, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Call Log\\Missed"},
    {4, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CaptureVideo"},
    {3, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CapturePicture"},
    {6, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CaptureVideo_List"},
    {5, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CapturePicture_List"},
    {8, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CaptureVideo_Disable"},
    {7, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CapturePicture_Disable"},
    {10, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CaptureVideo_List_Disable"},
    {9, u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CapturePicture_List_Disable"},
};

// Value names only; their key begins with kMmscSettingPrefix. The flag is TRUE for the three send
// sizes and FALSE for the three receive sizes, which follow in the same order, so a receive id is
// its send id plus 3: WAP2 sends with row 1 and receives with row 4.
constexpr SETTING_SIZE_NAME kSizeNames[] = {
    {0, u"WAP1SendDefaultSize", TRUE},
    {1, u"WAP2SendDefaultSize", TRUE},
    {2, u"HTTPSSendDefaultSize", TRUE},
    {3, u"WAP1RecvDefaultSize", FALSE},
    {4, u"WAP2RecvDefaultSize", FALSE},
    {5, u"HTTPSRecvDefaultSize", FALSE},
};

// Taking the array by reference keeps its length N in the type, so the compiler can run the whole
// check inside a static_assert and it costs nothing at run time. It works for any row type with an
// id member.
template <typename Row, size_t N>
constexpr bool IdsAreIndices(const Row (&rows)[N])
{
    // One misplaced row is enough to fail. If row 76 were deleted, index 76 would hold id 77, and
    // every later lookup would be off by one.
    for (size_t i = 0; i < N; ++i)
        if (rows[i].id != int(i))
            return false;
    return true;
}
// The length is checked beside the ids because a row lost from the end leaves the remaining ids
// equal to their indices. Ids run from 0 to 213, hence 214 rows; a new setting takes id 214 at the
// end and raises the number to 215. A row no longer needed must keep its place, or the ids behind
// it break.
static_assert(std::size(kDwords) == 214 && IdsAreIndices(kDwords));
// Ids 0 to 54. The named ids of SETTING_STRING_ID are not in numeric order, so the next free id is
// found here and not at the end of that enum.
static_assert(std::size(kStrings) == 55 && IdsAreIndices(kStrings));
// Ids 0 to 18, including row 3, which repeats row 0 and has no name in SETTING_FOLDER_ID; it still
// has to hold its place.
static_assert(std::size(kFolders) == 19 && IdsAreIndices(kFolders));
// SETTING_NUMBERED_ID names only lists 4 to 6, yet lists 0 to 3 must stay in front of them to keep
// those indices right.
static_assert(std::size(kNumberedLists) == 7 && IdsAreIndices(kNumberedLists));
static_assert(std::size(kCurrentFolders) == 5 && IdsAreIndices(kCurrentFolders));
static_assert(std::size(kSizeNames) == 6 && IdsAreIndices(kSizeNames));

// Returns a pointer into the table itself, or null for an id without a row. Callers test for null
// and do not free the row.
template <typename Row>
const Row *FindByIndex(std::span<const Row> rows, int id)
{
    // The range tests must come first, since the last test already reads the row. That last test
    // keeps a table whose ids are not indices from yielding the wrong row: with the custom keys,
    // id 3 would meet id 4 at index 3 and give null. For the integer table 213 is found, while -1
    // and 214 give null.
    if (id < 0 || size_t(id) >= rows.size() || rows[size_t(id)].id != id)
        return nullptr;
    return &rows[size_t(id)];
}

}  // namespace

// The span is a view of the array, without a copy. Whoever walks it meets Transparency twice, as
// rows 161 and 162, and row 167, whose key and value Config_GetDword does not read.
std::span<const SETTING_DWORD> Setting_DwordTable() { return kDwords; }
// The key path in row 39 is not the one Config_GetString reads: it works out the key from the
// class name in row 37. Code that walks the rows and opens their keys directly can therefore see
// another value.
std::span<const SETTING_STRING> Setting_StringTable() { return kStrings; }
// A row alone does not say where its value is stored; pair it with Setting_FolderKeyPath.
std::span<const SETTING_FOLDER> Setting_FolderTable() { return kFolders; }
std::span<const SETTING_NUMBERED_LIST> Setting_NumberedListTable() { return kNumberedLists; }
std::span<const SETTING_CURRENT_FOLDER> Setting_CurrentFolderTable() { return kCurrentFolders; }
// A position in this span is not an id. Compare the id member, or use Setting_FindCustomKey.
std::span<const SETTING_CUSTOM_KEY> Setting_CustomKeyTable() { return kCustomKeys; }
std::span<const SETTING_SIZE_NAME> Setting_SizeNameTable() { return kSizeNames; }

// Config_GetDword turns null into 0 and Config_SetDword into FALSE, so an unknown id reads like a
// setting of 0. Config_GetFdnTestNumber uses row 166 without testing for null and relies on the
// table holding it.
const SETTING_DWORD *Setting_FindDword(int id) { return FindByIndex(Setting_DwordTable(), id); }
// An unknown id makes Config_GetString return an empty text. The voice-mail key lookup in
// Settings.cpp dereferences row 37 untested, so that row must exist.
const SETTING_STRING *Setting_FindString(int id) { return FindByIndex(Setting_StringTable(), id); }
const SETTING_FOLDER *Setting_FindFolder(int id) { return FindByIndex(Setting_FolderTable(), id); }
// With null, Config_GetNumberedDwords returns FALSE and leaves the caller's array untouched.
const SETTING_NUMBERED_LIST *Setting_FindNumberedList(int id) { return FindByIndex(Setting_NumberedListTable(), id); }
const SETTING_CURRENT_FOLDER *Setting_FindCurrentFolder(int id)
{
    return FindByIndex(Setting_CurrentFolderTable(), id);
}
const SETTING_SIZE_NAME *Setting_FindSizeName(int id) { return FindByIndex(Setting_SizeNameTable(), id); }

// Looks through the rows one by one, as their order does not follow the ids; with eleven rows that
// is cheap. Null when no row has the id, for instance 11 or -1.
const SETTING_CUSTOM_KEY *Setting_FindCustomKey(int id)
{
    auto rows = Setting_CustomKeyTable();
    auto row = std::find_if(rows.begin(), rows.end(), [id](const SETTING_CUSTOM_KEY &r) { return r.id == id; });
    // The end iterator must not be dereferenced, so it is tested first. Then &* turns the span's
    // iterator, which need not be a pointer, into the address of the row.
    return row == rows.end() ? nullptr : &*row;
}

// Folder row 17 is the one exception: its DebugPath lies in the mm1 key, where string row 26 reads
// the same value. Sending it to the folder key as well would split the two. Config_GetFolder reads
// all folder rows under HKEY_LOCAL_MACHINE, so no root is needed.
LPCWSTR Setting_FolderKeyPath(const SETTING_FOLDER &row) { return row.id == SETTING_FOLDER_DEBUG ? kMm1 : kFolder; }
LPCWSTR Setting_CurrentFolderKeyPath() { return kFolder; }
// Not a key to open as it stands: the caller appends the subkey name, then reads a value named in
// the size-name table.
LPCWSTR Setting_SizeNameKeyPrefix() { return kMmscSettingPrefix; }
