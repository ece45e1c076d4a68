// What the forms ask of a media file before they insert or show it: whether
// the player plays its type, whether a video is really a sound, a preview
// picture, a picture shrunk to a box, and whether a size fits a content
// class or a recording's length.
#pragma once

#include "core/media/MediaTypes.h"
#include "media/Bitmap.h"
#include "platform/windows.h"

// TRUE when the media player plays the type: the first extension row of the
// type is supported and its extension is an item of MediaPlayerSupportFilter
// (string setting 16), without regard to case.
BOOL Media_IsPlayableType(MEDIA_TYPE type);

// Run before a video goes into a slide. A video of subtype 1, 4, 5 or 6
// whose file the shared video engine reads without a picture (a picture
// size of 0 x 0) is offered to the user as a sound (template
// IDD_SOUND_ONLY_VIDEO); on IDC_SOUND_ONLY_VIDEO_YES *type becomes the
// matching sound (1 -> 12, 4 -> 13, 5 -> 11, 6 -> 14) and the result is 1.
// Other kinds, other subtypes, a missing engine, a file it cannot read and
// any other answer give 0 with *type unchanged. With IsSupportCDMA on, every
// video gives 1 unchanged.
BOOL Media_ReclassifyAudioOnlyVideo(MEDIA_TYPE *type, LPCWSTR file, HWND parent);
// The picture, or a video's first frame, fitted into size and laid on the
// background colour; null on failure. A protected file is first given the
// process-wide open request: a right is consumed only when consume is 0.
PACKED_DIB *Media_LoadPreviewBitmap(LPCWSTR path, SIZE *size, BOOL consume, MEDIA_TYPE type, COLORREF background);
// Writes target as source fitted into {maxWidth, maxHeight}, in the source's
// format at that quality; the writer's result. 0, with nothing written, for
// an empty path, a box of 0 x 0, a protected source, a picture whose size
// cannot be read or one smaller than the box in both directions.
BOOL Image_ShrinkPictureFile(LPCWSTR source, LPCWSTR target, int maxWidth, int maxHeight, int quality);
// 1 when the picture fits the box neither as it is nor turned.
BOOL Image_ExceedsSize(int width, int height, int maxWidth, int maxHeight);
// 1 when a message of size bytes stays within content class 1-3 (text,
// image rich, video rich), and always in free creation mode; 0 for another
// class otherwise.
BOOL Msg_FitsContentClass(DWORD size, int contentClass);
// A recording's length in ms from its file size: with format set,
// size x 5 / 800 but at least 1000; with it clear, 20 ms for every 35-byte
// frame after the 229-byte header, and 0 for a file no longer than that.
DWORD Record_EstimateDuration(DWORD fileSize, BOOL format);
