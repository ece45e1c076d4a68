// Builds a message content by hand: layout, parts and slides, with the part
// reference counts kept as the importer keeps them.
#pragma once

#include <initializer_list>

#include "store/MsgContent.h"

// Where the tests put a message's parts and its presentation.
constexpr LPCWSTR kFolder = u"\\My Documents\\msg\\";
constexpr LPCWSTR kSmilPath = u"\\My Documents\\msg\\mms.smil";

class ContentBuilder {
public:
    CMsgContent content;

    void Layout(int width, int height, COLORREF background, std::initializer_list<MMS_REGION> regions)
    {
        delete[] content.regions;
        content.regions = regions.size() ? new MMS_REGION[regions.size()] : nullptr;
        int i = 0;
        for (const MMS_REGION &region : regions)
            content.regions[i++] = region;
        content.regionCount = int(regions.size());
        content.rootWidth = width;
        content.rootHeight = height;
        content.background = background;
    }

    MMS_PART *Part(LPCWSTR fileName, MEDIA_TYPE type) { return content.AddPart(fileName, type); }

    MMS_SLIDE *Slide(int duration)
    {
        MMS_SLIDE *slide = MmsSlide_New();
        slide->duration = duration;
        content.m_slides.InsertAfter(nullptr, slide);
        return slide;
    }

    static MMS_SLIDE_MEDIA *Put(MMS_SLIDE *slide, int slot, MMS_PART *part, int begin = 0, int end = 0)
    {
        slide->media[slot] = new MMS_SLIDE_MEDIA{slot == SLIDE_SLOT_TEXT ? 1 : 0, begin, end, part, nullptr};
        part->refCount++;
        return slide->media[slot];
    }
};
