#include "views/ViewTransition.h"

void CViewTransition::Finish()
{
    m_running = false;
    m_from.Reset();
}

void CViewTransition::Prepare(CVideoPlaceConfig* oldScene)
{
    m_from = oldScene;
}

bool CViewTransition::FindEffect(const CKREffectTransitionList& effects) const
{
    if (m_name.IsEmpty()) return false;
    for (const auto& [id, entry] : effects.m_entries)
        if (id == m_name || entry.m_name == m_name) return true;
    return false;
}

void CViewTransition::Start(int64_t argument, bool effectFound)
{
    m_argument = argument;
    m_running = effectFound;
    if (!m_running) m_from.Reset();
}
