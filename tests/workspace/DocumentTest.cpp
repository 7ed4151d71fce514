// The document on its own, with no window and no person: a picture imported, copied to the
// work image, realigned and recoloured through its operations, and the rules that tie images,
// analysis data, clusters, palettes and caches together holding after each.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/DocumentSetup.h"
#include "support/PictureBytes.h"
#include "support/TestSupport.h"
#include "workspace/Document.h"

using namespace testpictures;

namespace {

// A 64 x 48 picture with a different colour in every 8 x 8 cell.
std::vector<uint8_t> cellsPicture()
{
    return withHeader(ppmHeader(64, 48), ppmData(64, 48, [](int x, int y) {
                          const int cell = (y / 8) * 8 + x / 8;
                          return Rgb{uint8_t(cell * 5), uint8_t(255 - cell * 3), uint8_t((cell * 37) & 255)};
                      }));
}

// The work analysis describes the work image: its grid covers the pixels exactly.
bool workCellsCoverTheImage(const Document& doc)
{
    const CAnalysisData& a = doc.workAnalysis();
    return doc.workComplete() && a.cols() * a.cellW == doc.workImage().width &&
           a.rows() * a.cellH == doc.workImage().height;
}

class BareDocument : public testing::Test {
protected:
    void SetUp() override { doc.setImportSettings(testsupport::windowImportSettings()); }

    void import()
    {
        const std::string path = dir.file("cells.ppm");
        testsupport::writeFile(path, cellsPicture());
        std::string openError;
        const PictureInfo info = doc.openPicture(path, nullptr, &openError);
        ASSERT_EQ(info.kind, PictureKind::Ppm) << openError;
        ASSERT_EQ(doc.importPicture(info), ImportResult::Ok);
        doc.closePicture();
    }
    // Three clusters over the work cells, every cell a member of cell % 3.
    void makeClusters()
    {
        CClusterSet& set = doc.editClusterSet();
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(set.NewCluster(ClusterVector{}, k), k);
        for (int c = 3; c < doc.workAnalysis().cellCount(); ++c)
            ASSERT_GT(set.AddCell(c, c % 3, nullptr), 0);
    }

    testsupport::TempDir dir;
    Document doc;
};

TEST_F(BareDocument, ImportCopyRealignAndRecolourKeepTheDocumentsRules)
{
    import();
    EXPECT_FALSE(doc.pictureFile().isOpen());
    ASSERT_TRUE(doc.sourceComplete());
    EXPECT_EQ(doc.sourceImage().width, 64);
    EXPECT_EQ(doc.sourceAnalysis().cols(), 8);

    // Copy: the work is the source, pixels and cells; the cluster set is bound to its cells.
    EXPECT_EQ(doc.copyPolicy(), ClusterPolicy::Reset);
    ASSERT_EQ(doc.copySourceToWork(ClusterPolicy::Reset), DocumentError::None);
    EXPECT_EQ(testsupport::planesOf(doc.workImage()), testsupport::planesOf(doc.sourceImage()));
    EXPECT_TRUE(workCellsCoverTheImage(doc));
    EXPECT_EQ(doc.clusterSet().cellCount, doc.workAnalysis().cellCount());
    EXPECT_EQ(doc.clusterSet().clusterCount, 0);

    // An in-place change on the same grid: the cells are measured anew and keep their clusters.
    makeClusters();
    doc.editWorkImage().yPlane[0] = 0;
    bool gridChanged = true;
    ASSERT_EQ(doc.realignWork(0, 0, &gridChanged), DocumentError::None);
    EXPECT_FALSE(gridChanged);
    EXPECT_TRUE(workCellsCoverTheImage(doc));
    EXPECT_EQ(doc.clusterSet().clusterCount, 3);
    for (int c = 3; c < doc.workAnalysis().cellCount(); ++c) {
        EXPECT_EQ(doc.workAnalysis().cell(c).cluster, c % 3) << c;
        EXPECT_NE(doc.workAnalysis().cell(c).flags & clusterflag::Member, 0) << c;
    }

    // The same size again: Copy keeps the clusters and every member.
    EXPECT_EQ(doc.copyPolicy(), ClusterPolicy::Keep);
    ASSERT_EQ(doc.copySourceToWork(ClusterPolicy::Keep), DocumentError::None);
    EXPECT_EQ(doc.clusterSet().clusterCount, 3);
    EXPECT_EQ(doc.workAnalysis().cell(10).cluster, 10 % 3);

    // A new cell size: another grid, and every cluster goes.
    ASSERT_EQ(doc.realignWork(4, 8, &gridChanged), DocumentError::None);
    EXPECT_TRUE(gridChanged);
    EXPECT_EQ(doc.workAnalysis().cols(), 16);
    EXPECT_TRUE(workCellsCoverTheImage(doc));
    EXPECT_EQ(doc.clusterSet().clusterCount, 0);

    // Another number of cells than the source's: Copy can only reset, and no cell stays a member.
    makeClusters();
    EXPECT_EQ(doc.copyPolicy(), ClusterPolicy::Reset);
    EXPECT_FALSE(doc.cellCountsMatch());
    ASSERT_EQ(doc.copySourceToWork(ClusterPolicy::Reset), DocumentError::None);
    EXPECT_EQ(doc.clusterSet().clusterCount, 0);
    for (int c = 0; c < doc.workAnalysis().cellCount(); ++c)
        EXPECT_EQ(doc.workAnalysis().cell(c).flags & clusterflag::Member, 0) << c;

    // The work halved both ways: its cells shrink to 4 x 4 in the source's proportion, as many
    // as the source's, so that Copy can take the clusters over to the full-size cells.
    CYuvImage half;
    testsupport::fillImage(half, 32, 24, 70, 0, 0);
    ASSERT_EQ(doc.replaceWorkImage(half), DocumentError::None);
    ASSERT_EQ(doc.realignWork(0, 0, &gridChanged), DocumentError::None);
    EXPECT_TRUE(gridChanged);
    EXPECT_EQ(doc.workAnalysis().cellW, 4);
    EXPECT_TRUE(workCellsCoverTheImage(doc));
    makeClusters();
    EXPECT_TRUE(doc.cellCountsMatch());
    ASSERT_EQ(doc.copySourceToWork(ClusterPolicy::ResizeAndKeep), DocumentError::None);
    EXPECT_EQ(doc.workAnalysis().cellW, 8);
    EXPECT_EQ(doc.clusterSet().clusterCount, 3);
    EXPECT_EQ(doc.workAnalysis().cell(10).cluster, 10 % 3);
    EXPECT_NE(doc.workAnalysis().cell(10).flags & clusterflag::Member, 0);

    // A palette changed: its nearest-colour table follows and its cached subsets go. A draft
    // of the colours changes nothing until the document takes them.
    doc.loadChipColours(VideoChip::VIC2);
    doc.selectChip(VideoChip::VIC2);
    const ChipPalette& chip = doc.currentChip();
    const std::vector<uint8_t> tableBefore(chip.table, chip.table + kNearestTableSize);
    ChipPalette templ = chip;
    templ.subsetCount = 1;
    ASSERT_GT(doc.editCurrentCache().add(nullptr, templ, 1234, 0), 0);
    PaletteDraft draft(chip);
    draft.palette.colours[0].y = 255;   // black becomes a second white
    EXPECT_NE(chip.colours[0].y, 255);
    EXPECT_EQ(std::vector<uint8_t>(chip.table, chip.table + kNearestTableSize), tableBefore);
    EXPECT_GT(doc.currentCache().recordCount, 0);
    ASSERT_EQ(doc.setChipColours(VideoChip::VIC2, draft.colours), DocumentError::None);
    EXPECT_EQ(chip.colours[0].y, 255);
    EXPECT_EQ(doc.currentCache().recordCount, 0);
    ChipPalettes fresh;
    ASSERT_TRUE(fresh.load(VideoChip::VIC2));
    fresh[VideoChip::VIC2].colours[0] = chip.colours[0];
    ASSERT_NE(buildNearestTable(fresh[VideoChip::VIC2], nullptr), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(chip.table, chip.table + kNearestTableSize),
              std::vector<uint8_t>(fresh[VideoChip::VIC2].table, fresh[VideoChip::VIC2].table + kNearestTableSize));
}

// Each refusal names its reason, and what the document holds afterwards is still consistent.
struct Refusal {
    const char* what;
    std::function<DocumentError(Document&)> run;
    DocumentError expected;
    std::function<bool(const Document&)> after;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

bool nothingAtAll(const Document& d) { return !d.sourceImage().valid && !d.workImage().valid; }

// A 64 x 48 source of 8 x 8 cells copied into the work image.
DocumentError withWork(Document& d)
{
    CYuvImage picture;
    testsupport::fillImage(picture, 64, 48, 90, 5, -5);
    if (DocumentError e = d.takeSourcePicture(picture, 8, 8); e != DocumentError::None)
        return e;
    return d.copySourceToWork(ClusterPolicy::Reset);
}

class DocumentRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(DocumentRefusals, NameTheirReason)
{
    Document doc;
    const Refusal& r = GetParam();
    EXPECT_EQ(r.run(doc), r.expected);
    EXPECT_TRUE(r.after(doc));
}

INSTANTIATE_TEST_SUITE_P(
    BareDocument, DocumentRefusals,
    testing::Values(
        Refusal{"no source to copy", [](Document& d) { return d.copySourceToWork(ClusterPolicy::Reset); },
                DocumentError::NoSource, nothingAtAll},
        Refusal{"no source to stand in for the work image",
                [](Document& d) { return d.fillEmptyWorkFromSource(); }, DocumentError::NoSource, nothingAtAll},
        Refusal{"no picture to take as the source",
                [](Document& d) { return d.takeSourcePicture(CYuvImage(), 8, 8); }, DocumentError::NoSource,
                nothingAtAll},
        Refusal{"a cell size that does not divide the source",
                [](Document& d) {
                    CYuvImage picture;
                    testsupport::fillImage(picture, 64, 48, 90, 0, 0);
                    return d.takeSourcePicture(picture, 5, 8);
                },
                DocumentError::BadCellSize, [](const Document& d) { return d.sourceImage().valid && !d.sourceComplete(); }},
        Refusal{"a source without cells copied",
                [](Document& d) {
                    testsupport::fillSource(d, 64, 48, 90, 0, 0);
                    return d.copySourceToWork(ClusterPolicy::Reset);
                },
                DocumentError::AnalysisCopyFailed,
                [](const Document& d) { return d.workImage().valid && !d.workComplete(); }},
        Refusal{"a new cell size that does not divide the work image",
                [](Document& d) {
                    withWork(d);
                    return d.realignWork(5, 8);
                },
                DocumentError::BadCellSize, workCellsCoverTheImage},
        Refusal{"a work image whose width the columns cannot share",
                [](Document& d) {
                    withWork(d);
                    testsupport::fillWork(d, 20, 48, 9, 0, 0);
                    return d.realignWork();
                },
                DocumentError::CannotAlign, [](const Document& d) { return d.workAnalysis().cellW == 8; }},
        Refusal{"cells larger than 256 pixels",
                [](Document& d) {
                    withWork(d);
                    return d.realignWork(32, 16);
                },
                DocumentError::AnalysisFailed,
                [](const Document& d) { return d.workImage().valid && !d.workComplete(); }},
        Refusal{"a realignment of nothing",
                [](Document& d) { return d.realignWork(); }, DocumentError::AnalysisFailed, nothingAtAll}),
    [](const testing::TestParamInfo<Refusal>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

} // namespace
