// The layout record of one room type, read from the layout resource's section "[n]".
#pragma once

#include <cstdint>

class CRoomInfo {
public:
    CRoomInfo() = default;
    virtual ~CRoomInfo() = default;

    int32_t videoCount = 0;
    int32_t videoWidthLineCount = 0;
    int32_t videoHeightLineCount = 0;
    int32_t bigVideoCount = 0;
    int32_t bigRemainVideoCount = 0;
    int32_t normalSendWidth = 0;
    int32_t normalSendHeight = 0;
    int32_t bigSendWidth = 0;
    int32_t bigSendHeight = 0;
};
