/*
 * Keeps plain pointers to the live views without owning them, so a view must clear its entry
 * before it is destroyed; a group outside 0..99 reads as null and is ignored when set.
 */
#include "ParamViews.h"

#include <array>

namespace {

IMarkedParaView* g_selectPara = nullptr;
IGroupPageView* g_mould = nullptr;
std::array<IGroupPageView*, 100> g_pages{};

} // namespace

IMarkedParaView* GetFormViewSelectPara() { return g_selectPara; }
void SetFormViewSelectPara(IMarkedParaView* view) { g_selectPara = view; }
IGroupPageView* GetFormViewMould() { return g_mould; }
void SetFormViewMould(IGroupPageView* view) { g_mould = view; }

IGroupPageView* GetGroupPage(int group)
{
    return group >= 0 && group < static_cast<int>(g_pages.size()) ? g_pages[group] : nullptr;
}

void SetGroupPage(int group, IGroupPageView* view)
{
    if (group >= 0 && group < static_cast<int>(g_pages.size()))
        g_pages[group] = view;
}
