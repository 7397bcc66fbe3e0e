/*
 * Holds the program's one list of drive types, built on first request, and the parameter models
 * created for them. Rows come first: a model gets an entry only if some row already carries its
 * name, and one entry serves each model and version pair. Callers receive plain pointers while the
 * list keeps ownership, and both removal calls go through one shared loop that clears a model
 * before dropping it.
 */
#include "MachineConfigList.h"

#include <algorithm>

namespace {
std::mutex g_listLock;
CMachineConfigList* g_list = nullptr;
} // namespace

CMachineConfigList* GetMachineConfigList()
{
    std::lock_guard<std::mutex> guard(g_listLock);
    if (!g_list)
        g_list = new CMachineConfigList();
    return g_list;
}

// Pointers obtained from the list die with it; a later GetMachineConfigList() builds a new, empty
// one.
void ReleaseMachineConfigList()
{
    std::lock_guard<std::mutex> guard(g_listLock);
    delete g_list;
    g_list = nullptr;
}

CMachineConfigList::CMachineConfigList() = default;

CMachineConfigList::~CMachineConfigList()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& cfg : configs)
        Release(*cfg);
    configs.clear();
}

void CMachineConfigList::Release(tagMachineConfig& cfg)
{
    // GetOrCreate refuses an empty version, so entries it made pass false here.
    if (cfg.data)
        cfg.data->Clear(cfg.version.isEmpty());
    cfg.data.reset();
}

bool CMachineConfigList::SetRow(std::unique_ptr<tagMachineListItem> item, int i)
{
    if (i < 0 || i >= kMaxRows)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    rows[i] = std::move(item);
    return true;
}

const tagMachineListItem* CMachineConfigList::GetRow(int i) const
{
    if (i < 0 || i >= kMaxRows)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    return rows[i].get();
}

const tagMachineListItem* CMachineConfigList::FindRow(const QString& model) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& r : rows)
        if (r && r->machineName == model)
            return r.get();
    return nullptr;
}

// Counting stops at the first gap: with rows 0, 1 and 3 set the result is 2, though FindRow still
// finds row 3.
int CMachineConfigList::GetRowCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int n = 0;
    while (n < kMaxRows && rows[n])
        ++n;
    return n;
}

CFunCodeData* CMachineConfigList::GetOrCreate(const QString& model, const QString& text)
{
    // Versions are kept as their table suffix, so that "1.00" and "100" name one model.
    QString version = text;
    version.remove(QLatin1Char('.'));
    // Tested after the dots are gone, so a version of "." is refused like an empty one.
    if (model.isEmpty() || version.isEmpty())
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& cfg : configs)
        if (cfg->model == model && cfg->version == version)
            return cfg->data.get();
    // Searched here rather than through FindRow, which would lock m_lock a second time; std::mutex
    // is not recursive.
    const bool listed =
        std::any_of(std::begin(rows), std::end(rows), [&](const auto& r) { return r && r->machineName == model; });
    if (!listed)
        return nullptr;
    auto cfg = std::make_unique<tagMachineConfig>();
    cfg->data = std::make_unique<CFunCodeData>();
    cfg->model = model;
    cfg->version = version;
    // Taken before the move below empties cfg; the model itself stays at the same heap address.
    CFunCodeData* data = cfg->data.get();
    configs.push_back(std::move(cfg));
    return data;
}

CFunCodeData* CMachineConfigList::Find(const QString& model, const QString& version) const
{
    QString v = version;
    v.remove(QLatin1Char('.'));
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& cfg : configs)
        if (cfg->model == model && cfg->version == v)
            return cfg->data.get();
    return nullptr;
}

// True for an entry of any version, even one whose data is not marked loaded.
bool CMachineConfigList::IsKnown(const QString& model) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(configs.begin(), configs.end(), [&](const auto& cfg) { return cfg->model == model; });
}

int CMachineConfigList::GetConfigCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(configs.size());
}

std::vector<std::pair<QString, QString>> CMachineConfigList::GetConfigKeys() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::pair<QString, QString>> keys;
    for (const auto& cfg : configs)
        keys.emplace_back(cfg->model, cfg->version);
    return keys;
}

template <class Pred>
int CMachineConfigList::RemoveWhere(Pred pred)
{
    // Held while pred runs, so a predicate must not call the list's locking methods.
    std::lock_guard<std::mutex> guard(m_lock);
    int removed = 0;
    for (auto it = configs.begin(); it != configs.end();) {
        if (pred(**it)) {
            Release(**it);
            // erase returns the following entry, so only the other branch advances the iterator.
            it = configs.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

int CMachineConfigList::RemoveUnloaded()
{
    return RemoveWhere([](const tagMachineConfig& cfg) { return !cfg.data || !cfg.data->loaded; });
}

// Entries are matched by address alone; the given pointers are never dereferenced, and one that
// matches no entry is ignored.
int CMachineConfigList::Remove(const std::vector<const CFunCodeData*>& models)
{
    return RemoveWhere([&models](const tagMachineConfig& cfg) {
        return std::find(models.begin(), models.end(), cfg.data.get()) != models.end();
    });
}
