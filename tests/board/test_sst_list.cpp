// Move lists: append limits, selection with the cut, depth costs, moving to the front, the killer list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/sst.h"
#include "board_text_test_util.h"

namespace {

// Every move built here shares the source square 120 of owner 0, so the tests below tell moves
// apart only by destination, score and the no-cut flag.
CSST Scored(int score, int to = 100, bool bNoCut = false)
{
    CSST m;
    m.Clear();
    m.m_nSrcOwner = 0;
    m.m_nSrcPos = 120;
    m.m_nAfterPos = static_cast<std::uint8_t>(to);
    m.m_nScore = static_cast<std::int16_t>(score);
    m.m_bNoCut = bNoCut;
    return m;
}

std::vector<int> Scores(const CSSTBase& list)
{
    std::vector<int> v;
    for (int i = 0; i < list.m_nSize; i++)
        v.push_back(list[i].m_nScore);
    return v;
}

class SSTListTest : public BoardTextTest {
protected:
    CSST m_Storage[SST_LIST_MAX];
    // m_List is a view on m_Storage with room for SST_LIST_MAX moves; Fill zeroes its size before
    // appending, so each case starts from an empty list.
    CSSTBase m_List{m_Storage, SST_LIST_MAX};
    void Fill(const std::vector<CSST>& moves)
    {
        m_List.m_nSize = 0;
        for (const CSST& m : moves)
            m_List.Add(m);
    }
};

TEST_F(SSTListTest, AddListRefusesAnAppendThatWouldFillTheList)
{
    CSST other[10];
    CSSTBase add(other, 10);
    for (int i = 0; i < 10; i++)
        add.Add(Scored(i));
    for (int i = 0; i < 590; i++)
        m_List.Add(Scored(0));
    // 590 + 10 reaches the logged limit of 600, so the whole append is refused and the size stays;
    // from 589 the sum is 599 and all ten are taken.
    m_List.AddList(add);
    EXPECT_EQ(590, m_List.m_nSize);
    EXPECT_NE(std::string::npos, TakeLog().find("CSSTBase::AddList() : サイズオーバー 590+10>=600\r\n"));
    m_List.m_nSize = 589;
    m_List.AddList(add);
    EXPECT_EQ(599, m_List.m_nSize);
}

TEST_F(SSTListTest, SelectBestKeepsTiesAndNoCutMoves)
{
    struct Case {
        const char* name;
        std::vector<CSST> moves;
        int threshold, keep;
        std::vector<int> want;
    };
    // SelectBest keeps `keep` moves, then any that tie the last kept one or are no-cut, and
    // returns the new size; in the third case the second -5 ties the kept -5 while -6 is dropped.
    const std::vector<Case> cases = {
        {"cut at the first -5", {Scored(50), Scored(40), Scored(40), Scored(-5), Scored(-5), Scored(-20)}, 0, 3, {50, 40, 40}},
        {"no-cut moves follow in score order",
         {Scored(-30, 100, true), Scored(50), Scored(-5), Scored(40), Scored(-10, 100, true), Scored(-20)},
         0,
         2,
         {50, 40, -10, -30}},
        {"a tie with the last kept move survives below the threshold",
         {Scored(-5), Scored(10), Scored(-5), Scored(-6)},
         0,
         2,
         {10, -5, -5}},
        {"everything survives: sorted, size kept", {Scored(1), Scored(3), Scored(2)}, -100, 0, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.moves);
        EXPECT_EQ(static_cast<int>(c.want.size()), m_List.SelectBest(c.threshold, c.keep));
        EXPECT_EQ(c.want, Scores(m_List));
    }
}

TEST_F(SSTListTest, SortTakesTheEarliestOfEqualScoresInShortAndLongRanges)
{
    // Each step swaps the highest score of the rest, the earliest of equal ones, to the front; ten moves
    // take the long-range scan for the first steps and the short one for the last.
    const int scores[] = {5, 7, -20000, 7, 0, 9, 5, 9, -3, 1};
    std::vector<CSST> moves;
    for (int i = 0; i < 10; i++)
        moves.push_back(Scored(scores[i], 60 + i));
    Fill(moves);
    m_List.Sort();
    std::vector<int> to;
    for (int i = 0; i < m_List.m_nSize; i++)
        to.push_back(m_List[i].m_nAfterPos);
    // The swaps do not keep equal scores in order: bringing the 9 at 67 to the second slot sends
    // the 7 at 61 back behind the 7 at 63, so they come out 63 then 61.
    EXPECT_EQ((std::vector<int>{65, 67, 63, 61, 60, 66, 69, 64, 68, 62}), to);
}

TEST_F(SSTListTest, SetDeductPointsFromScores)
{
    CSST pass = Scored(0);
    pass.m_nStatus = SST_PASS;
    Fill({pass, Scored(0), Scored(104), Scored(50), Scored(-400), Scored(-30000)});
    m_List.SetDeductPoints(0);
    // A pass scores 0 like entry 1 but gets 45 instead of 62, so the deduction does not rest on
    // the score alone.
    const std::vector<int> want = {45, 62, 16, 60, 78, 255};
    for (int i = 0; i < m_List.m_nSize; i++)
        EXPECT_EQ(want[static_cast<std::size_t>(i)], m_List[i].m_nDeductPoint) << "entry " << i;
}

TEST_F(SSTListTest, ToFirstMovesOneEntryAndRefusesAnIndexOutside)
{
    Fill({Scored(1), Scored(2), Scored(3), Scored(4)});
    // Entry 2 goes to the front and entries 0 and 1 shift back by one; entries after it stay put.
    m_List.ToFirst(2);
    EXPECT_EQ((std::vector<int>{3, 1, 2, 4}), Scores(m_List));
    // An index equal to the size is refused and logged, leaving the order as it was.
    m_List.ToFirst(4);
    EXPECT_EQ((std::vector<int>{3, 1, 2, 4}), Scores(m_List));
    EXPECT_NE(std::string::npos, TakeLog().find("CSSTBase::ToFirst() ERROR!!　m_nSize:4  nIndex:4"));
}

TEST_F(SSTListTest, FindRemoveAndSetKeepOrderAndBounds)
{
    Fill({Scored(1, 90), Scored(2, 91), Scored(1, 92), Scored(3, 93)});
    // The score 99 differs from the stored 1, yet entry 2 is found by its destination 92.
    EXPECT_EQ(2, m_List.Find(Scored(99, 92)));
    EXPECT_EQ(-1, m_List.Find(Scored(1, 94)));
    // Both entries scoring 1 are removed and the survivors keep their order.
    m_List.RemoveByScore(1);
    EXPECT_EQ((std::vector<int>{2, 3}), Scores(m_List));
    m_List.RemoveAt(5);
    EXPECT_EQ(2, m_List.m_nSize);

    // A copy into a smaller list stops at that list's capacity.
    CSST small[1];
    CSSTBase target(small, 1);
    // Only one of the two moves fits the one-slot target; a null source empties it.
    target.Set(&m_List);
    EXPECT_EQ(1, target.m_nSize);
    target.Set(nullptr);
    EXPECT_EQ(0, target.m_nSize);
}

TEST_F(SSTListTest, KillerListMovesRepeatsToTheFrontAndDropsTheOldest)
{
    CSSTKillerMoves killers;
    for (int i = 0; i < KILLER_MAX; i++) {
        const CSST m = Scored(0, 60 + i);
        killers.AddUniq(&m);  // the newest first: entry 0 ends up the square 65
    }
    auto squares = [&killers] {
        std::vector<int> v;
        for (int i = 0; i < killers.m_nSize; i++)
            v.push_back(killers[i].m_nAfterPos);
        return v;
    };
    EXPECT_EQ((std::vector<int>{65, 64, 63, 62, 61, 60}), squares());
    CSST same = Scored(0, 65);
    // A move already at the front leaves the list as it was.
    killers.AddUniq(&same);
    EXPECT_EQ((std::vector<int>{65, 64, 63, 62, 61, 60}), squares());
    CSST fourth = Scored(0, 62);
    // A repeat from the middle moves to the front, and the moves before it shift back one.
    killers.AddUniq(&fourth);
    EXPECT_EQ((std::vector<int>{62, 65, 64, 63, 61, 60}), squares());
    CSST fresh = Scored(0, 70);
    // A new move goes to the front and the oldest, 60, falls off the six entries.
    killers.AddUniq(&fresh);
    EXPECT_EQ((std::vector<int>{70, 62, 65, 64, 63, 61}), squares());
    CSST pass = Scored(0, 71);
    pass.m_nStatus = SST_PASS;
    // Neither a pass nor a null move is taken: 70 stays first.
    killers.AddUniq(&pass);
    killers.AddUniq(nullptr);
    EXPECT_EQ(70, killers[0].m_nAfterPos);

    // A copy keeps its own storage.
    CSSTKillerMoves copy = killers;
    // The copy's list pointer is its own array, not the source's.
    EXPECT_EQ(copy.m_Killer, copy.m_pSST);
    EXPECT_EQ(KILLER_MAX, copy.m_nSize);
    EXPECT_EQ("", TakeLog());
}

}  // namespace
