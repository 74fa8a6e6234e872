/*
 * Invents family trees from a seed, first in memory and then through the store module into its
 * record table and tree files. Build drives the work: it keeps a queue of people still to marry,
 * and Marry adds the partner, the couple record and the children, who join the queue. Records
 * refer to one another by record number, written as text. GenerateTable then hands the finished
 * records one by one through the store's global buffers to the table, which must already be
 * allocated. WriteTreeFolder does this for each tree in turn, reusing the one table, and writes
 * the family index last.
 */
#include "gentree.h"

#include <deque>
#include <random>
#include <vector>

#include "store/family.h"
#include "store/records.h"
#include "store/text.h"

namespace bench {

namespace {

constexpr const char* Surnames[] = {
    "Hartley",  "Whitfield", "Ashworth", "Pemberton", "Caldwell", "Thornton", "Blackwood", "Fairbanks",
    "Holloway", "Kingsley",  "Marlowe",  "Prescott",  "Radcliffe", "Sinclair", "Underwood", "Wakefield",
    "Abernathy", "Beaumont", "Carrington", "Dunmore", "Ellsworth", "Fenwick", "Garrison", "Hawthorne",
    "Ingram",   "Jennings",  "Lockhart", "Montague",  "Northcott", "Oakley",  "Pennington", "Quimby",
    "Rutherford", "Stanhope", "Tolliver", "Vance",    "Winslow",  "Yardley", "Aldridge", "Brewster",
};
// Must have as many entries as FemaleNames (27 in both): AddPerson chooses between the two with a
// conditional expression, which stays an array for Pick only if both have the same type, length
// included.
constexpr const char* MaleNames[] = {
    "John",   "William", "Thomas",  "James",  "George",  "Charles", "Henry",  "Edward", "Samuel",
    "Robert", "Joseph",  "Richard", "Arthur", "Frederick", "Walter", "Albert", "Francis", "Benjamin",
    "Daniel", "Nathaniel", "Josiah", "Elijah", "Matthew", "Isaac",  "Alfred", "Harold",  "Ernest",
};
constexpr const char* FemaleNames[] = {
    "Mary",     "Elizabeth", "Sarah",   "Margaret", "Ann",     "Jane",    "Catherine", "Emma",
    "Alice",    "Martha",    "Hannah",  "Eliza",    "Louisa",  "Harriet", "Charlotte", "Florence",
    "Edith",    "Clara",     "Rebecca", "Abigail",  "Lydia",   "Susanna", "Dorothy",   "Beatrice",
    "Evelyn",   "Grace",     "Mabel",
};
constexpr const char* Places[] = {
    "Salem, Mass.",      "Boston, Mass.",     "Hartford, Conn.",  "Providence, R.I.", "Albany, N.Y.",
    "Concord, N.H.",     "Portland, Maine",   "Burlington, Vt.",  "Newport, R.I.",    "Worcester, Mass.",
    "New Haven, Conn.",  "Springfield, Mass.", "Utica, N.Y.",     "Bangor, Maine",    "Lowell, Mass.",
    "Plymouth, Mass.",   "Norwich, Conn.",    "Troy, N.Y.",       "York, England",    "Leeds, England",
};
constexpr const char* Churches[] = {"St. Mary's", "First Church", "St. John's", "Old North", "Trinity"};
constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* Callings[] = {
    "Farmer.", "Blacksmith in the village.", "Sea captain; lost at sea once.", "Schoolteacher.",
    "Served in the militia.", "Kept the general store.", "Minister of the parish.", "Miller and carpenter.",
    "Emigrated west with two brothers.", "Weaver at the mill.",
};

// N is deduced from the array, and the bounds are inclusive, so N - 1 is the last index. Each call
// draws from rng, so an added draw or a changed list alters the trees a seed gives.
template <std::size_t N>
const char* Pick(std::mt19937& rng, const char* const (&list)[N]) {
    return list[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

int Roll(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

std::string Date(std::mt19937& rng, int year) {
    // Days stop at 28 so that the date exists in every month, February included.
    return std::to_string(Roll(rng, 1, 28)) + " " + Pick(rng, Months) + " " + std::to_string(year);
}

std::string Link(int r) { return store::IntToText(static_cast<std::int16_t>(r)); }

// The tree under construction: records by slot (index 0 unused).
struct Builder {
    Builder(unsigned seed, int records) : rng(seed), limit(records) {}

    std::mt19937 rng;
    int limit;
    std::vector<store::Person> people;
    std::vector<store::Couple> couples;
    // kinds, index and born grow together, one entry per record; the dummy entry 0 makes record
    // numbers start at 1. With two people and then their couple, index holds 0, 0, 1, 0.
    std::vector<char> kinds{'\0'};
    std::vector<std::size_t> index{0};  // into people or couples
    std::vector<int> born{0};           // birth year of a person

    int Count() const { return static_cast<int>(kinds.size()) - 1; }
    bool Room(int slots) const { return Count() + slots <= limit; }

    // Does not check the limit itself; callers make sure of a free slot first.
    int AddPerson(char sex, const std::string& last, int year) {
        store::Person p;
        p.LastName = last;
        p.FirstName = Pick(rng, sex == 'M' ? MaleNames : FemaleNames);
        if (Roll(rng, 0, 2) == 0) p.MiddleName = Pick(rng, sex == 'M' ? MaleNames : FemaleNames);
        p.Sex = std::string(1, sex);
        p.Birth = Date(rng, year) + ", " + Pick(rng, Places);
        if (year < 1900) p.Death = Date(rng, year + Roll(rng, 30, 85)) + ", " + Pick(rng, Places);
        if (Roll(rng, 0, 3) == 0) p.Comments[0] = Pick(rng, Callings);
        kinds.push_back(store::PersonRecord);
        // Taken before the push below, the size is the position the new person will get.
        index.push_back(people.size());
        born.push_back(year);
        people.push_back(p);
        return Count();
    }

    // The reference holds only until the next AddPerson, which may move the vector's contents.
    store::Person& PersonAt(int r) { return people[index[static_cast<std::size_t>(r)]]; }

    int AddCouple(int husband, int wife, int year) {
        store::Couple c;
        c.Husband = Link(husband);
        c.Wife = Link(wife);
        c.Marriage = Date(rng, year) + ", " + Pick(rng, Churches);
        if (Roll(rng, 0, 19) == 0) c.Divorce = "Divorced " + std::to_string(year + Roll(rng, 3, 15));
        if (Roll(rng, 0, 4) == 0) c.Notes[0] = "Banns read three Sundays before.";
        kinds.push_back(store::CoupleRecord);
        index.push_back(couples.size());
        born.push_back(0);
        couples.push_back(c);
        int r = Count();
        for (int person : {husband, wife}) {
            // Spouses links to couple records, not to the partners themselves. The first empty
            // entry is taken, so a second marriage goes after the first.
            auto& spouses = PersonAt(person).Spouses;
            for (auto& s : spouses)
                if (s.empty()) {
                    s = Link(r);
                    break;
                }
        }
        return r;
    }

    // Marries person p (born into the tree) to someone from outside and
    // gives the marriage at least fewest children; returns the children.
    std::vector<int> Marry(int p, int fewest) {
        // Needs two free slots, for the partner and the couple record. Children take what is left,
        // so a nearly full table may give fewer than fewest.
        std::vector<int> children;
        const store::Person& person = PersonAt(p);
        // Sex, name and year are copied out here because adding the partner may invalidate person.
        bool male = person.Sex == "M";
        std::string family = person.LastName;
        int year = born[static_cast<std::size_t>(p)] + Roll(rng, 19, 30);
        int partner = AddPerson(male ? 'F' : 'M', Pick(rng, Surnames), year - Roll(rng, 18, 28));
        // A wife takes her husband's name; her own becomes the maiden name.
        if (!male) family = PersonAt(partner).LastName;
        store::Person& bride = PersonAt(male ? partner : p);
        // A woman who marries again keeps her first maiden name, while her last name changes to
        // the new husband's.
        if (bride.MaidenName.empty()) bride.MaidenName = bride.LastName;
        bride.LastName = family;
        int husband = male ? p : partner, wife = male ? partner : p;
        int couple = AddCouple(husband, wife, year);
        int count = Roll(rng, fewest, 6);
        for (int k = 0; k < count && Room(1); ++k) {
            // Keeps the children in order of birth: k = 0 gives year + 1 or + 2, k = 1 gives year
            // + 3 or + 4, and k = 5 at most year + 12.
            int child = AddPerson(Roll(rng, 0, 1) ? 'M' : 'F', family, year + 1 + 2 * k + Roll(rng, 0, 1));
            PersonAt(child).Father = Link(husband);
            couples[index[static_cast<std::size_t>(couple)]].Children[static_cast<std::size_t>(k)] = Link(child);
            children.push_back(child);
        }
        return children;
    }

    void Build() {
        std::deque<int> unmarried;
        // Ends with exactly limit records. With one slot left no marriage fits, so the queue
        // drains and a lone founder fills that slot.
        while (Count() < limit) {
            if (unmarried.empty()) {
                // A new family: its founder marries and has children.
                int founder = AddPerson('M', Pick(rng, Surnames), 1700 + Roll(rng, 0, 40));
                if (Room(2))
                    for (int child : Marry(founder, 3)) unmarried.push_back(child);
                continue;
            }
            int p = unmarried.front();
            // Taking from the front while children join at the back finishes one generation before
            // the next.
            unmarried.pop_front();
            // Most marry once, some twice, a few never.
            int marriages = Roll(rng, 0, 9) == 0 ? 0 : (Roll(rng, 0, 9) == 0 ? 2 : 1);
            for (int m = 0; m < marriages && Room(2); ++m)
                for (int child : Marry(p, 0)) unmarried.push_back(child);
        }
    }
};

}  // namespace

void GenerateTable(int records, unsigned seed) {
    Builder b(seed, std::min(records, store::RecordCapacity));
    b.Build();
    for (int r = 1; r <= store::RecordCapacity; ++r) {
        if (r > b.Count()) {
            // Clears what an earlier, larger tree left in the table, such as tree 1 before tree 2.
            store::WriteSlot(r, std::string());
        } else if (b.kinds[static_cast<std::size_t>(r)] == store::PersonRecord) {
            store::PersonBuffer = b.PersonAt(r);
            store::StorePerson(r);
        } else {
            store::CoupleBuffer = b.couples[b.index[static_cast<std::size_t>(r)]];
            store::StoreCouple(r);
        }
    }
}

void WriteTreeFolder(const std::string& folder) {
    store::AllocateRecordTable();
    store::DataDirectory = store::DosDirectory(folder);
    store::ReadFamilyIndex();  // sets the index file's name
    for (int n = 1; n <= store::MaxTrees; ++n) {
        // Sizes vary between 40 and 739: tree 2 gets 40 + 194 = 234 records, tree 8 gets 40 + 776
        // % 700 = 116.
        int records = n == 1 ? FullTable : 40 + (n * 97) % 700;
        GenerateTable(records, static_cast<unsigned>(n));
        store::CurrentTree = n;
        store::TreeFileName = folder + "tree" + std::to_string(n) + ".vlm";
        store::ExtraTreeLines.clear();
        store::ModifiedFlag = true;
        store::WriteTree();
        // Record 1 is the first founder. The text between its leading character and the first
        // separator is taken: with the separator at position 8, the 7 characters from position 1.
        std::string family = store::Slot(1).substr(1, store::Slot(1).find(store::FieldSeparator) - 1);
        store::FamilyIndex[static_cast<std::size_t>(n)] =
            store::Cut("The " + family + " family, tree " + std::to_string(n), store::DescriptionLength);
    }
    store::WriteFamilyIndex();
    store::CurrentTree = 0;
    store::ModifiedFlag = false;
}

}  // namespace bench
