// "sendmeta": metadata for the writers of the stream outputs.
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

HRESULT CCorvixMavrenDlg::SendMeta(const wchar_t* metadata)
{
    static constexpr wchar_t kMetaChannel[] = {1, 0};
    ScopedLock lock(m_outputs.lock);
    for (const auto& [name, output] : m_outputs.streams) {
        if (!output.graph) continue;
        ComPtr<IUnknown> node;
        RETURN_IF_FAILED(output.graph->GetNode(BStr(L"FileWriter"), node.Put()));
        ComPtr<IFileWriterControl> writer;
        if (node && node.As(writer) == S_OK) writer->SendCmd(BStr(kMetaChannel), BStr(metadata));
    }
    return S_OK;
}
