// The students of the room as the student-management page names them: everyone of user class 3
// whose join notice arrived in this room, each once, in arrival order.
#include "IConfDlg.h"

#include <algorithm>

void IConfDlg::NoteStudentJoin(const S_CHANNELSTATE &record) {
    constexpr size_t kIdAt = 24, kIdUnits = 31;
    if (!inRoom || (record.U32(0) & 0xFFu) % 10 != 3)
        return;
    const std::u16string id16 = record.Text(kIdAt, kIdUnits);
    const std::wstring id(id16.begin(), id16.end());
    if (id.empty() || id == localUser.id ||
        std::find(studentIds.begin(), studentIds.end(), id) != studentIds.end())
        return;
    studentIds.push_back(id);
}
