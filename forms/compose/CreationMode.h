// The creation mode (setting DefaultCreationMode: 0 restricted, 1 warning,
// 2 free) judges every file that goes into a message being composed, and the
// whole message when it is saved, sent or packed: what a restricted message
// may hold (its core content) and how large it may grow (its content class:
// 1 text, 2 image rich, 3 video rich). Also the room a capture has left.
#pragma once

#include "core/media/MediaTypes.h"
#include "platform/windows.h"

class CMsgContent;
class CPointerList;
class CSlideModel;
struct MMS_PART;

// What a check found.
enum {
    CREATION_ACCEPTABLE = 0,
    CREATION_TOO_LARGE = 1,   // over the limit of the message's content class
    CREATION_NOT_CORE = 2,    // content a restricted message may not hold
};

// Why a whole message is judged; it chooses the refusal's text.
enum {
    CREATION_OCCASION_SAVE_TEMPLATE = 1,
    CREATION_OCCASION_APPLY_TEMPLATE = 2,
    CREATION_OCCASION_REQUEST = 3,        // a compose request arriving
    CREATION_OCCASION_SAVE_DRAFT = 4,
    CREATION_OCCASION_SEND = 5,
};

// Whether a file is content a restricted message may hold: not protected by
// DRM, its extension (with its dot, letters in any case) a whole entry of the
// creation filter, and a picture no larger than 640 x 480 upright or turned.
// A file without extension, or a picture whose size cannot be read, is not.
// In free mode every file is.
BOOL CreationMode_IsCoreContentFile(LPCWSTR path, MEDIA_TYPE type);

// How the message would stand with the file inserted into the model's
// current slide: CREATION_ACCEPTABLE, _TOO_LARGE or _NOT_CORE. Unless add is
// set, what the file replaces on the slide (a picture the picture or else
// the video; a sound the sound and the video; a text the text; a video the
// video or else the picture, and the sound) no longer counts, but a part
// another slide shares still does. A file already in the message adds no
// bytes. Free mode, an empty path or a model without content: acceptable,
// without reading the file.
int CreationMode_CheckNewFile(LPCWSTR path, MEDIA_TYPE type, const CSlideModel *model, BOOL add);
// How the content's parts stand at the message size: the class (1 when 0 or
// null) is raised by every part not among the count excluded ones, then the
// size must fit it and every such part be core content. *contentClass, when
// given, is raised to the class found. Free mode or no content: acceptable.
int CreationMode_CheckParts(CMsgContent *content, LPCWSTR partFolder, DWORD size, int *contentClass,
                            MMS_PART *const *excluded, int count);
// CreationMode_CheckParts over every part, from class 1.
int CreationMode_CheckContent(CMsgContent *content, LPCWSTR partFolder, DWORD size);

// Judges a file before it is inserted, telling the user: restricted mode
// refuses with a box, warning mode asks whether to insert anyway. 1 accept,
// 0 refuse.
BOOL CreationMode_CheckInsert(LPCWSTR path, MEDIA_TYPE type, const CSlideModel *model, HWND owner, BOOL add);
// Judges a whole message of `size` bytes for the occasion: restricted mode
// refuses with that occasion's box, warning mode tells and accepts. 1 accept,
// 0 refuse.
BOOL CreationMode_CheckMessageLimits(CMsgContent *content, LPCWSTR partFolder, DWORD size, HWND owner,
                                     int occasion);
// CreationMode_CheckMessageLimits at the model's message size; accepts
// without a model or content, in free mode, and in warning mode when only a
// warning would be given (warnOnly).
BOOL CreationMode_CheckMessage(const CSlideModel *model, HWND owner, BOOL warnOnly, int occasion);

// Takes the part's file size off *size when the part is a single use of a
// source entry of its type (a shared part stays in the message); the part,
// else null with *size unchanged.
MMS_PART *Msg_DeductReplacedPartSize(LPCWSTR partFolder, const CPointerList *sources, MMS_PART *part,
                                     DWORD *size);
// Whether a file (its source path, letters as written) is in the message:
// 2 as the current slide's picture, 1 elsewhere, 0 not at all or without a
// current slide.
int Msg_FindPartByName(LPCWSTR path, const CSlideModel *model);

// The bytes a captured photo or clip may take in a message of `size` bytes:
// the maximum send size less the size (for a clip only its VideoFileRatio
// percent); 0 when the message is not below the maximum. 1 when the camera
// may capture and the room is at least the setting's minimum
// (MinimumCapturePhotoSize, MinimumCaptureVideoSize), else 0.
BOOL Room_ForPhoto(DWORD size, DWORD *room);
BOOL Room_ForVideo(DWORD size, DWORD *room);
// The same for the model's message, less the file the capture will replace
// on the current slide: its picture, else its video.
BOOL SlideModel_GetPhotoRoom(const CSlideModel *model, DWORD *room);
BOOL SlideModel_GetVideoRoom(const CSlideModel *model, DWORD *room);
