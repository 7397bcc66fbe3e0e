/*
 * Keeps one process-wide pointer to the text source, which is not owned here; ModelText loads it
 * once, so a concurrent SetModelTexts cannot make it null between the test and the call.
 */
#include "ModelTexts.h"

#include <atomic>

namespace {
std::atomic<const IModelTexts*> g_texts{nullptr};
}

void SetModelTexts(const IModelTexts* texts) { g_texts = texts; }
const IModelTexts* GetModelTexts() { return g_texts.load(); }

QString ModelText(const QString& key)
{
    const IModelTexts* texts = g_texts.load();
    return texts ? texts->LoadIniString(key) : QString();
}
