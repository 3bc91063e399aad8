// The whole show's text made anew in a show of 200 scenes of ten pictures
// (2,000 items) opened from a file: every scene's element made again, as the
// background sweep makes them, and put together into the stored text; and a
// client's read of the show ("sceneconfig"). Each against writing the same
// text's bytes (UTF-8, as a saved show holds it) to a file. Best of the runs.
// Where one scene's element (ten pictures) spends its time is told beside them:
// the scene written into the platform's document and that document's text,
// against the same into a text document, and the numbers of its text formatted
// alone.
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BenchHarness.h"
#include "BigShow.h"
#include "core/XMLSerializeContext.h"
#include "platform/Format.h"

namespace {

constexpr int kRepeats = 5;

std::string Utf8Of(const CString& text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

double FileWriteSeconds(const std::string& bytes)
{
    const big_show::TempFile file(L"cvt");
    return BestSeconds([&] { big_show::WriteBytes(file.Path(), bytes.data(), DWORD(bytes.size())); }, kRepeats);
}

// Numbers written with "%.9e" in a text: each has one exponent sign after an 'e'.
int CountNumbers(const CString& text)
{
    int count = 0;
    for (int i = 0; i + 1 < text.GetLength(); ++i)
        if (text[i] == L'e' && (text[i + 1] == L'+' || text[i + 1] == L'-') && i > 0 && text[i - 1] >= L'0' &&
            text[i - 1] <= L'9')
            ++count;
    return count;
}

// One scene's element made in both kinds of document, each step timed.
void ReportSceneSteps(CVideoPlaceConfig& scene, int format)
{
    constexpr int kSceneRepeats = 20;
    CString domText, textText;
    double domBuild = 1e300, domXml = 1e300, textBuild = 1e300, textXml = 1e300;
    for (int round = 0; round < kSceneRepeats; ++round) {
        CXMLSerializeContext dom(0, format), text(0, format);
        domBuild = std::min(domBuild, BestSeconds([&] {
            dom.NewDocument();
            CXMLSerializeContext placement = dom.Child(L"configuration").Child(L"placement");
            scene.Serialize(placement);
        }, 1));
        domXml = std::min(domXml, BestSeconds([&] { domText = dom.GetDocumentXml(); }, 1));
        textBuild = std::min(textBuild, BestSeconds([&] {
            text.NewTextDocument();
            CXMLSerializeContext placement = text.Child(L"configuration").Child(L"placement");
            scene.Serialize(placement);
        }, 1));
        textXml = std::min(textXml, BestSeconds([&] { textText = text.GetDocumentXml(); }, 1));
    }
    const int numbers = CountNumbers(domText);
    const double formatting = BestSeconds([&] {
        std::wstring out;
        for (int i = 0; i < numbers; ++i) {
            out.clear();
            AppendFormatRaw(out, L"%.9e", 0.123456789 + i * 1e-3);
        }
    }, kSceneRepeats);
    const double whole = domBuild + domXml;
    ReportFigure("one scene of 10 pictures, platform's document: whole (baseline)", whole * 1e3, "ms", 1.0);
    ReportFigure("one scene of 10 pictures, platform's document: records written into it", domBuild * 1e3, "ms", domBuild / whole);
    ReportFigure("one scene of 10 pictures, platform's document: its text", domXml * 1e3, "ms", domXml / whole);
    ReportFigure("one scene of 10 pictures, numbers of its text formatted alone", formatting * 1e3, "ms", formatting / whole);
    ReportFigure("one scene of 10 pictures, text document: records written into it", textBuild * 1e3, "ms", textBuild / whole);
    ReportFigure("one scene of 10 pictures, text document: its text", textXml * 1e3, "ms", textXml / whole);
    std::printf("showtext: one scene is %d characters with %d numbers; the texts are %s\n", domText.GetLength(), numbers,
                domText == textText ? "the same" : "DIFFERENT");
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    {
        const big_show::PictureFile picture;
        const big_show::ShowFile big(200, 200, 10, picture.BmpPath());
        big_show::Studio studio(L"bench-showtext");
        if (!studio || !studio.Open(big) || !studio.Settle()) {
            std::fprintf(stderr, "showtext: the show did not open or settle\n");
            result = 1;
        } else {
            CCorvixMavrenDlg& dlg = studio.Dlg();
            ReportSceneSteps(*dlg.m_scenes.m_scenes.front(), int(dlg.m_presentationFormat));
            CString stored;
            const double made = BestSeconds(
                [&] {
                    dlg.NoteShowChange(ShowChange::OfWholeShow());
                    stored = dlg.PresentationXml();
                },
                kRepeats);
            const double scenesMade = BestSeconds(
                [&] {
                    dlg.NoteShowChange(ShowChange::OfWholeShow());
                    dlg.BuildPresentationXmlIfChanged();
                },
                kRepeats);
            const double joined = BestSeconds([&] { dlg.m_showText->Join(stored); }, kRepeats);
            CString read;
            bool readOk = true;
            const double readSeconds = BestSeconds(
                [&] { readOk = dlg.AccessProperty(L"sceneconfig", read, 1, CCorvixMavrenDlg::kFullAccess) == S_OK && readOk; },
                kRepeats);
            const double storedWrite = FileWriteSeconds(Utf8Of(stored));
            const double readWrite = FileWriteSeconds(Utf8Of(read));
            if (!readOk || stored.IsEmpty()) {
                std::fprintf(stderr, "showtext: the show's text could not be made or read\n");
                result = 1;
            }
            ReportFigure("stored show text written to a file, 2000 pictures (baseline)", storedWrite * 1e3, "ms", 1.0);
            ReportFigure("stored show text made anew, every scene, 2000 pictures", made * 1e3, "ms", made / storedWrite);
            ReportFigure("  of which every scene's element made and the text's pieces put together", scenesMade * 1e3, "ms",
                         scenesMade / storedWrite);
            ReportFigure("  of which the pieces joined into one text", joined * 1e3, "ms", joined / storedWrite);
            ReportFigure("client's read of the show written to a file, 2000 pictures (baseline)", readWrite * 1e3, "ms", 1.0);
            ReportFigure("client's read of the show, 2000 pictures", readSeconds * 1e3, "ms", readSeconds / readWrite);
            std::printf("showtext: %d characters\n", stored.GetLength());
        }
    }
    CoUninitialize();
    return result;
}
