/*
 * Stores a drive model's parameters by group and position and finds them again by register.
 * Parameters are appended one by one, so a group's positions run from 0 to count - 1, and options
 * and limits can be attached only to a position already added. Each append or release in groups 0
 * to 99 raises the model's register revision, which makes the next register lookup rebuild its two
 * indexes. The extra group is not tied to that revision and is not in the indexes, so its
 * parameters have to be searched for separately.
 */
#include "FunCodeData.h"

namespace FunCodeText {
QString Bounded(const QString& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // Never split a surrogate pair: a cut half-character would show as garbage.
    int n = maxChars;
    // With maxChars 19 and a high surrogate as the 19th unit, its other half would be cut off, so
    // only 18 units are kept.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}
} // namespace FunCodeText

using namespace FunCodeText;

// Appends at position count and returns 0, not the new position; -1 when the group already holds
// 100 parameters or the name is null. Options and limits are not set here: they follow through
// AddOption, SetMinValue and SetMaxValue, which need the position.
int CFunCodeGroup::AddParameter(int32_t comAddr, int32_t ethAddr, int32_t funCode, const QString& name,
                                const QString& defaultVal, const QString& minVal, const QString& maxVal,
                                const QString& unit, int16_t scale, int32_t writeLevel, int32_t noRead,
                                int32_t showLevel)
{
    if (count >= kMaxParams || name.isNull())
        return -1;
    tagFunCodeParam p;
    p.comAddr = comAddr;
    p.ethAddr = ethAddr;
    p.funCode = funCode;
    p.name = Bounded(name, kParamName);
    p.defaultVal = Bounded(defaultVal, kDefault);
    p.minVal = Bounded(minVal, kShort);
    p.maxVal = Bounded(maxVal, kShort);
    p.unit = Bounded(unit, kShort);
    p.scale = scale;
    p.writeLevel = writeLevel;
    p.noRead = noRead;
    p.showLevel = showLevel;
    params[count] = std::move(p);
    ++count;
    RegistersChanged();
    return 0;
}

int CFunCodeGroup::AddOption(int position, const QString& text, int32_t value)
{
    tagFunCodeParam* p = GetParam(position);
    // optionCount is 8 bits wide: without the limit of 255 the next option would wrap it to 0.
    if (!p || text.isNull() || p->optionCount >= kMaxOptions)
        return -1;
    auto node = std::make_unique<tagFunCodeOption>();
    node->text = Bounded(text, kOption);
    node->value = value;
    // Walks over the owning pointers, not the nodes, so an empty list and the end of a long one
    // are handled by the same assignment.
    std::unique_ptr<tagFunCodeOption>* tail = &p->options;
    while (*tail)
        tail = &(*tail)->next;
    *tail = std::move(node);
    return ++p->optionCount;
}

uint8_t CFunCodeGroup::GetOptionCount(int position) const
{
    const tagFunCodeParam* p = GetParam(position);
    return p ? p->optionCount : 255;
}

const tagFunCodeOption* CFunCodeGroup::GetOptionList(int position) const
{
    const tagFunCodeParam* p = GetParam(position);
    return p ? p->options.get() : nullptr;
}

int CFunCodeGroup::SetMinValue(int position, const tagFunCodeLimit* limit)
{
    tagFunCodeParam* p = GetParam(position);
    if (!p || !limit)
        return -1;
    p->minLimit = *limit;
    return 0;
}

int CFunCodeGroup::SetMaxValue(int position, const tagFunCodeLimit* limit)
{
    tagFunCodeParam* p = GetParam(position);
    if (!p || !limit)
        return -1;
    p->maxLimit = *limit;
    return 0;
}

void CFunCodeGroup::SetName(const QString& text)
{
    if (text.isNull())
        return;
    name = Bounded(text, kGroupName);
}

// Each step takes the next node out of the head before the old head is deleted, so a node is
// destroyed with an empty next and no destructor recurses.
static void FreeOptionList(std::unique_ptr<tagFunCodeOption>& head)
{
    // Unlink iteratively: a recursive destructor chain of 255 nodes is fine, but stays flat.
    while (head)
        head = std::move(head->next);
}

// Removes the parameters themselves as well as their options; pointers got from GetParam or
// GetOptionList dangle afterwards. The group's name stays.
void CFunCodeGroup::ReleaseOptions()
{
    for (auto& [pos, p] : params) {
        FreeOptionList(p.options);
        p.optionCount = 0;
    }
    params.clear();
    count = 0;
    RegistersChanged();
}

const tagFunCodeParam* CFunCodeGroup::GetParam(int position) const
{
    if (position < 0 || position >= count)
        return nullptr;
    auto it = params.find(position);
    return it == params.end() ? nullptr : &it->second;
}

tagFunCodeParam* CFunCodeGroup::GetParam(int position)
{
    return const_cast<tagFunCodeParam*>(std::as_const(*this).GetParam(position));
}

CFunCodeData::CFunCodeData()
{
    // The owner link is set on the group inside the map: the move constructor does not carry it
    // over, so setting it on the temporary would lose it.
    for (int g = 0; g < kGroupCount; ++g)
        groups.emplace(g, CFunCodeGroup()).first->second.m_pRegisterRevision = &m_registerRevision;
}

CFunCodeGroup* CFunCodeData::GetGroup(int group)
{
    // Handing a group out changes nothing: the index follows the parameters added or released.
    auto it = groups.find(group);
    return it == groups.end() ? nullptr : &it->second;
}

const CFunCodeGroup* CFunCodeData::GetGroup(int group) const
{
    auto it = groups.find(group);
    return it == groups.end() ? nullptr : &it->second;
}

const tagFunCodeParam* CFunCodeData::GetParam(int group, int position) const
{
    const CFunCodeGroup* g = GetGroup(group);
    return g ? g->GetParam(position) : nullptr;
}

int CFunCodeData::FindByRegister(bool ethernet, int reg) const
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    // Read before the groups are walked. The model's revision starts at 1 and the index's at 0, so
    // the first lookup always builds, even for an empty model.
    const std::uint64_t revision = m_registerRevision.load();
    if (m_indexRevision != revision) {
        m_indexRevision = revision;
        m_indexBuilds.fetch_add(1);
        m_comIndex.clear();
        m_ethIndex.clear();
        for (const auto& [g, group] : groups) {
            for (int i = 0; i < group.count; ++i) {
                const tagFunCodeParam* p = group.GetParam(i);
                if (!p)
                    continue;
                // The first in group and index order keeps the register.
                m_comIndex.emplace(p->comAddr, g * 0x10000 + i);
                m_ethIndex.emplace(p->ethAddr, g * 0x10000 + i);
            }
        }
    }
    const auto& index = ethernet ? m_ethIndex : m_comIndex;
    auto it = index.find(reg);
    return it == index.end() ? -1 : it->second;
}

// The groups stay in the map with count 0, so pointers to groups remain usable while those to
// parameters do not. Resetting a table only gives up this model's share of it.
void CFunCodeData::Clear(bool freeTables)
{
    m_registerRevision.fetch_add(1);
    if (freeTables) {
        ethSignals.reset();
        comSignals.reset();
        sdSignals.reset();
        statusTable.reset();
        alarmTable.reset();
    }
    extraGroup.ReleaseOptions();
    for (auto& [n, g] : groups)
        g.ReleaseOptions();
    loaded = false;
}
