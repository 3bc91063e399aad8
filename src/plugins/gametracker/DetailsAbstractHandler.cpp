#include "plugins/gametracker/DetailsAbstractHandler.h"

#include "plugins/gametracker/DigiSignerInfoHandler.h"
#include "plugins/gametracker/FileInfoHandler.h"
#include "plugins/gametracker/IconHandler.h"
#include "plugins/gametracker/ProcessInfoHandler.h"
#include "plugins/gametracker/SteamGameDetailsHandler.h"

DetailsAbstractHandler* DetailsAbstractHandler::Link(std::unique_ptr<DetailsAbstractHandler> next)
{
    next->m_previous = this;
    m_next = std::move(next);
    return m_next.get();
}

std::unique_ptr<DetailsAbstractHandler> CreateHandlerChain()
{
    auto head = std::make_unique<FileInfoHandler>();
    head->Link(std::make_unique<ProcessInfoHandler>())
        ->Link(std::make_unique<DigiSignerInfoHandler>())
        ->Link(std::make_unique<SteamGameDetailsHandler>())
        ->Link(std::make_unique<IconHandler>());
    return head;
}
