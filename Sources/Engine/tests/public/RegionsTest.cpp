// Regions and product regions, used as the application uses them: through the shared library.
#include <Chartfix/CProductRegions.h>
#include <Chartfix/NProductRegionsUtil.h>
#include <Chartfix/NRegionsUtil.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace NChartfix;

namespace {

// Gives the text that the stream operator writes, so the expected output can be compared as a
// string.
template <typename T> std::string Text(const T& aValue)
{
    std::ostringstream out;
    out << aValue;
    return out.str();
}

// The flag and the ids are independent: Ids({3}, true) stands for all regions and still carries
// the id 3.
CRegions Ids(std::set<int32_t> aIds, bool aAll = false)
{
    return CRegions(aIds, aAll);
}

} // namespace

TEST(Regions, DefaultMeansAllRegions)
{
    // A default selection is not the empty one: it has the all-regions flag and no ids, while
    // Ids({}) selects nothing.
    const CRegions regions;
    EXPECT_TRUE(regions.AllRegions());
    EXPECT_TRUE(regions.Get().empty());
    EXPECT_EQ(Text(regions), "<AllRegions> + {  }");
}

TEST(Regions, StreamOutput)
{
    EXPECT_EQ(Text(Ids({})), "{  }");
    // The ids come out in ascending order whatever order they were given in, because they are held
    // in a set.
    EXPECT_EQ(Text(Ids({2, 1})), "{ 1, 2 }");
    EXPECT_EQ(Text(Ids({3}, true)), "<AllRegions> + { 3 }");

    CProductRegions selection;
    EXPECT_EQ(Text(selection), "{  }");
    selection.AddUpdateRegions(7, std::set<int32_t>{1, 2});
    EXPECT_EQ(Text(selection), "{ { Product: 7, Regions: { 1, 2 } } }");
    // Product 8 gets the flag without ids, which prints as all regions plus an empty list; product
    // 7 keeps its own entry.
    selection.AddAllUpdateRegions(8);
    EXPECT_EQ(Text(selection),
              "{ { Product: 7, Regions: { 1, 2 } }, { Product: 8, Regions: <AllRegions> + {  } } }");
}

// One row of the table: two inputs and what each operation has to make of them. The order of a and
// b matters for all but the merge.
struct RegionsCase
{
    const char* name;
    CRegions a;
    CRegions b;
    // The union of the ids, with the all-regions flag set when either side has it.
    CRegions merge;
    // The ids of a that b also has. When b stands for all regions, a comes back as it is. The flag
    // of a does not survive a plain list: all regions with id 1, filtered by {2, 3}, gives an
    // empty selection.
    CRegions filter;
    // Stays equal to a unless a stands for all regions; then the ids of b are added and the flag
    // is kept, so {1} with the flag and {2, 3} give {1, 2, 3} with the flag.
    CRegions expand;
    // Whether b covers a by its listed ids. The flag on b does not help: {1, 2, 3} against all
    // regions without ids is expected to be invalid.
    bool valid;
};

// Googletest finds this function by its name and argument type and prints the row's name in
// failure messages instead of its bytes.
void PrintTo(const RegionsCase& aCase, std::ostream* aStream)
{
    *aStream << aCase.name;
}

class RegionsUtil : public testing::TestWithParam<RegionsCase>
{};

TEST_P(RegionsUtil, CombinesTwoSelections)
{
    const RegionsCase& c = GetParam();
    EXPECT_EQ(NRegionsUtil::Merge(c.a, c.b), c.merge);
    EXPECT_EQ(NRegionsUtil::Filter(c.a, c.b), c.filter);
    EXPECT_EQ(NRegionsUtil::Expand(c.a, c.b), c.expand);
    EXPECT_EQ(NRegionsUtil::IsValid(c.a, c.b), c.valid);
}

// The last argument names each test after its row, so row names have to be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RegionsUtil,
    testing::Values(
        RegionsCase{"IntersectingIds", Ids({1, 2, 3}), Ids({2, 4}), Ids({1, 2, 3, 4}), Ids({2}),
                    Ids({1, 2, 3}), false},
        RegionsCase{"FilterByAllRegionsKeepsTheFirst", Ids({1, 2, 3}), Ids({}, true), Ids({1, 2, 3}, true),
                    Ids({1, 2, 3}), Ids({1, 2, 3}), false},
        RegionsCase{"AllRegionsExpandsByTheOthersIds", Ids({1}, true), Ids({2, 3}), Ids({1, 2, 3}, true),
                    Ids({}), Ids({1, 2, 3}, true), false},
        RegionsCase{"EmptyIsValidAgainstAnything", Ids({}), Ids({5}), Ids({5}), Ids({}), Ids({}), true},
        RegionsCase{"SubsetIsValid", Ids({2}), Ids({1, 2}), Ids({1, 2}), Ids({2}), Ids({2}), true}),
    [](const testing::TestParamInfo<RegionsCase>& info) { return info.param.name; });

TEST(ProductRegions, AddingMergesIntoTheProductsSelection)
{
    CProductRegions selection;
    selection.AddUpdateRegions(5, std::set<int32_t>{3});
    selection.AddUpdateRegions(5, std::set<int32_t>{4});
    // GetRegions answers null for a product that is not in the selection, so this must hold before
    // the pointer is followed below.
    ASSERT_NE(selection.GetRegions(5), nullptr);
    EXPECT_EQ(*selection.GetRegions(5), Ids({3, 4}));
    // Selecting all regions sets the flag but keeps the ids already added, here 3 and 4.
    selection.AddAllUpdateRegions(5);
    EXPECT_EQ(*selection.GetRegions(5), Ids({3, 4}, true));
    selection.AddUpdateRegions(6, 9);
    EXPECT_EQ(selection.size(), 2u);
    EXPECT_EQ(selection.GetRegions(7), nullptr);
    EXPECT_EQ(selection.find(6)->second, Ids({9}));
}

TEST(ProductRegions, FilterKeepsOnlyProductsOfTheReference)
{
    CProductRegions request;
    request.AddUpdateRegions(1, std::set<int32_t>{1});
    request.AddUpdateRegions(2, std::set<int32_t>{1, 2});
    CProductRegions reference;
    reference.AddUpdateRegions(2, std::set<int32_t>{2, 3});
    reference.AddUpdateRegions(3, std::set<int32_t>{1});

    // Product 1 is dropped because the reference lacks it, and product 3 is not brought in from
    // the reference. For product 2, {1, 2} filtered by {2, 3} leaves {2}.
    const CProductRegions filtered = NProductRegionsUtil::Filter(request, reference);
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(*filtered.GetRegions(2), Ids({2}));

    CProductRegions allOfTwo;
    allOfTwo.AddAllUpdateRegions(2);
    // Expanding fills in the reference's ids 2 and 3 for product 2 and keeps the all-regions flag.
    const CProductRegions expanded = NProductRegionsUtil::Expand(allOfTwo, reference);
    EXPECT_EQ(*expanded.GetRegions(2), Ids({2, 3}, true));
}

TEST(ProductRegions, ValidityNamesTheFirstUnknownProductOrRegion)
{
    CProductRegions reference;
    reference.AddUpdateRegions(2, std::set<int32_t>{1, 2});

    CProductRegions request;
    request.AddUpdateRegions(2, std::set<int32_t>{7}); // unknown region of a known product
    request.AddUpdateRegions(1, std::set<int32_t>{1}); // unknown product, lower id: reported first
    // Starts with a value that none of the checks expects, so a call that failed to set the error
    // would be noticed.
    TError error = EErrorUnexpected;
    EXPECT_FALSE(NProductRegionsUtil::IsValid(request, reference, error));
    EXPECT_EQ(error, EErrorUnknownProduct);

    CProductRegions regionOnly;
    regionOnly.AddUpdateRegions(2, std::set<int32_t>{7});
    EXPECT_FALSE(NProductRegionsUtil::IsValid(regionOnly, reference, error));
    EXPECT_EQ(error, EErrorUnknownRegion);

    CProductRegions good;
    good.AddUpdateRegions(2, 1);
    // The error still holds EErrorUnknownRegion from the call before, so the next check shows that
    // success resets it to EErrorNone.
    EXPECT_TRUE(NProductRegionsUtil::IsValid(good, reference, error));
    EXPECT_EQ(error, EErrorNone);
    // An empty request asks for nothing unknown and is valid; this form is for callers that do not
    // need the reason.
    EXPECT_TRUE(NProductRegionsUtil::IsValid(CProductRegions(), reference));
}
