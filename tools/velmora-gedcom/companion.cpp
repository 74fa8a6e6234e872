// The companion file of an imported tree: what the tree's records could not
// hold of the file, as GEDCOM lines, written at import and merged back at
// export while the tree still says what it said.
#include <algorithm>
#include <array>
#include <string>

#include "gedcom.h"
#include "importer.h"
#include "chart/published.h"
#include "platform/system.h"
#include "store/family.h"
#include "store/records.h"

namespace gedcom {

namespace {

// The groups of fields a piece may be tied to, and the fields of each.
struct GroupFields {
    std::string_view group;
    // Unused places are empty views, which Unchanged skips: BIRTH fills one of its four.
    std::array<std::string_view, 4> fields;
};
// The names must match those Keep gives its groups. LINKS and FREE are absent on purpose: no
// stored field decides them, so export writes them without asking Unchanged.
constexpr GroupFields Groups[] = {
    {"NAME", {"_FIRST", "_MIDDLE", "_LAST", "_MAIDEN"}},
    {"SEX", {"_SEX"}},
    {"BIRTH", {"_BIRTH"}},
    {"DEATH", {"_DEATH"}},
    {"COMMENTS", {"_COMMENTS"}},
    {"MARRIAGE", {"_MARRIAGE"}},
    {"DIVORCE", {"_DIVORCE"}},
    {"NOTES", {"_NOTES"}},
};

constexpr std::size_t ChunkBytes = 200;  // of a value, before a CONC line

// Pointers between persons and families. The tree stores these links itself, so Keep holds on to
// one only for the lines below it.
bool IsLink(const std::string& tag) {
    return tag == "FAMC" || tag == "FAMS" || tag == "HUSB" || tag == "WIFE" || tag == "CHIL";
}

// The text cut into pieces of at most ChunkBytes for CONC lines: never
// inside a character, and never beside a blank, which some readers drop.
std::vector<std::string_view> Chunks(std::string_view text) {
    std::vector<std::string_view> chunks;
    while (text.size() > ChunkBytes) {
        // Tells whether a new piece may not start at this byte: 10xxxxxx is the middle of a UTF-8
        // character, and a blank on either side of the cut would end one piece or begin the next.
        // It reads text[at - 1], so at must be 1 or more.
        auto bad = [&](std::size_t at) {
            return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 || text[at] == ' ' || text[at - 1] == ' ';
        };
        // Searches backwards from the longest piece. With the only blank at byte 200, a cut at 200
        // is refused and 199 is taken, so the blank becomes the second byte of the next piece.
        std::size_t cut = ChunkBytes;
        while (cut > 1 && bad(cut)) --cut;
        // No place without a blank was found, as in a long run of blanks. The cut then respects
        // characters only; in valid UTF-8 that takes at most three steps back.
        if (cut <= 1)
            for (cut = ChunkBytes; (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; --cut) {
            }
        chunks.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    // The rest is pushed even when empty, so there is at least one piece and PutLongText still
    // writes a line for an empty value.
    chunks.push_back(text);
    return chunks;
}

// A text value in GEDCOM 5.5.1 form: @ doubled, lines as CONT, long lines
// as CONC.
void PutLongText(std::string& out, int level, const std::string& tag, const std::string& text,
                 const std::string& xref) {
    std::size_t start = 0;
    // One turn for each line of the text. "a\nb" gives the tag with a and then CONT b; a newline
    // at the end gives a last, empty CONT.
    for (bool first = true;; first = false) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Doubled before the cut, so ChunkBytes limits what is really written. The chunks are
        // views into this string, which must outlive them.
        std::string escaped;
        escaped.reserve(line.size());
        for (char c : line) {
            escaped += c;
            if (c == '@') escaped += '@';
        }
        auto chunks = Chunks(escaped);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            // Only the very first piece carries the tag, the xref and the level asked for; CONT
            // and CONC lines sit one level below it.
            bool head = first && i == 0;
            PutLine(out, head ? level : level + 1, head ? tag : i == 0 ? "CONT" : "CONC", chunks[i],
                    head ? xref : std::string());
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// A structure of doc at level with all below it. target gives the xref a
// pointer stands for (empty: the structure is left out), and the xref of
// the line itself.
template <typename Target>
void PutStructure(std::string& out, const Document& doc, const Node& node, int level, const Target& target) {
    // An xref without a target loses only its name here: the line itself is still written, unlike
    // a pointer without one.
    std::string xref = node.xref.empty() ? std::string() : target(node.xref);
    if (node.pointer) {
        std::string to = target(PointerOf(node));
        // Returning here drops the children too, so no detail is left hanging under a link that is
        // gone.
        if (to.empty()) return;
        PutLine(out, level, node.tag, "@" + to + "@", xref);
    } else if (node.tag == "DATE") {
        // Dates do not go through PutLongText, since doubling each @ would break a calendar escape
        // such as @#DJULIAN@.
        PutLine(out, level, node.tag, DateEscaped(node.value), xref);
    } else {
        PutLongText(out, level, node.tag, node.value, xref);
    }
    for (int c : node.children) PutStructure(out, doc, doc.nodes[static_cast<std::size_t>(c)], level + 1, target);
}

// The target used at import: xrefs are kept as the file had them, and are renamed only at export,
// through Companion::Target.
std::string Same(const std::string& xref) { return xref; }

}  // namespace

// Reads the store's shared buffer, so the record must be in PersonBuffer or CoupleBuffer before
// the call. Import and export both go through here, which makes the texts comparable later. Any
// kind but PersonRecord is read as a couple.
std::vector<std::pair<std::string, std::string>> DecidingFields(char kind) {
    // Always joins three lines with two newlines, so three empty lines give "\n\n" and not an
    // empty string. CompanionText and FieldOf both count on that value.
    auto lines = [](const std::array<std::string, 3>& three) {
        return Cp437ToUtf8(three[0]) + "\n" + Cp437ToUtf8(three[1]) + "\n" + Cp437ToUtf8(three[2]);
    };
    if (kind == store::PersonRecord) {
        const store::Person& p = store::PersonBuffer;
        return {{"_FIRST", Cp437ToUtf8(p.FirstName)}, {"_MIDDLE", Cp437ToUtf8(p.MiddleName)},
                {"_LAST", Cp437ToUtf8(p.LastName)},   {"_MAIDEN", Cp437ToUtf8(p.MaidenName)},
                {"_SEX", Cp437ToUtf8(p.Sex)},         {"_BIRTH", Cp437ToUtf8(p.Birth)},
                {"_DEATH", Cp437ToUtf8(p.Death)},     {"_COMMENTS", lines(p.Comments)}};
    }
    const store::Couple& c = store::CoupleBuffer;
    return {{"_HUSBAND", c.Husband},
            {"_WIFE", c.Wife},
            {"_MARRIAGE", Cp437ToUtf8(c.Marriage)},
            {"_DIVORCE", Cp437ToUtf8(c.Divorce)},
            {"_NOTES", lines(c.Notes)}};
}

std::string TreeFileNamed(const std::string& tree) {
    // "7" and "12" are numbers of trees; "123" and "a1" are taken as file names. The limit of two
    // digits also keeps stoi within range, and the test for empty is needed because all_of holds
    // for an empty string.
    bool number = !tree.empty() && tree.size() <= 2 &&
                  std::all_of(tree.begin(), tree.end(), [](char c) { return c >= '0' && c <= '9'; });
    return number ? store::TreeFileOf(std::stoi(tree)) : tree;
}

std::string ReadCompanion(const std::string& treeFile) {
    std::string path = store::CompanionOf(treeFile);
    if (path.empty()) return {};
    // A file that cannot be read gives an empty text, which the Companion constructor takes as a
    // companion without entries.
    return platform::Host->ReadFile(platform::ResolvePath(path)).value_or("");
}

// ---- Written at import ----

void Importer::Keep(bool family, int index) {
    const auto i = static_cast<std::size_t>(index);
    KeptRecord k;
    k.slot = family ? families_[i].slot : people_[i].slot;
    k.node = family ? families_[i].node : people_[i].node;
    // Taken from the store's buffer, not from the index, so this record must be the one in the
    // buffer when Keep runs.
    k.fields = DecidingFields(family ? store::CoupleRecord : store::PersonRecord);
    using Fact = std::pair<std::string_view, std::string_view>;
    auto facts = family ? std::span<const Fact>(FamilyFacts) : std::span<const Fact>(PersonFacts);
    // The nodes of the two events the tree's fields were made from; a negative index means there
    // is none.
    int first = family ? families_[i].marriageNode : people_[i].birthNode;
    int second = family ? families_[i].divorceNode : people_[i].deathNode;
    // The position in this list is the group number chosen below. The two blank names of a family
    // are never used, since groups 0 and 1 are for persons only.
    std::array<std::string, 7> names = family ? std::array<std::string, 7>{"", "", "MARRIAGE", "DIVORCE", "NOTES", "LINKS", "FREE"}
                                              : std::array<std::string, 7>{"NAME", "SEX", "BIRTH", "DEATH", "COMMENTS", "LINKS", "FREE"};
    std::array<std::vector<int>, 7> groups;
    for (int c : At(k.node).children) {
        const Node& n = At(c);
        bool used = used_[static_cast<std::size_t>(c)];
        bool fact = used && std::any_of(facts.begin(), facts.end(), [&](const Fact& f) { return f.first == n.tag; });
        // The first test that fits wins. A NAME not marked as used fits none of them and ends in
        // FREE, so it is exported even after the user changes the name; the used one is tied to
        // NAME and goes out only while those fields are unchanged.
        std::size_t g = !family && n.tag == "NAME" && used  ? 0
                        : !family && n.tag == "SEX" && used ? 1
                        : c == first                        ? 2
                        : c == second                       ? 3
                        : n.tag == "NOTE" || n.tag == "SNOTE" || fact ? 4
                        : IsLink(n.tag)                     ? 5
                                                            : 6;
        // A bare FAMC is skipped, but one with a PEDI below it is kept, for export to put under
        // the link it writes itself.
        if (g == 5 && n.children.empty()) continue;  // the tree holds the link itself
        groups[g].push_back(c);
    }
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (!groups[g].empty()) k.groups.push_back({names[g], std::move(groups[g])});
    // Keeps the file's text only where the stored field differs from it, as when a long name was
    // shortened to fit. Newlines become blanks first, since the text stands for a single line.
    auto uncut = [&](const char* tag, std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        for (const auto& [field, value] : k.fields)
            if (field == tag && value != text && !text.empty()) k.uncut.push_back({tag, text});
    };
    // An event line as it reads before its cut: the whole place and the
    // date's words.
    auto whole = [&](int node, std::span<const FactTag> tags) {
        // An empty text is ignored by uncut, so an event that is not there leaves no entry.
        if (node < 0) return std::string();
        const Node& event = At(node);
        const Node* date = FirstChild(doc_, event, "DATE");
        const Node* place = FirstChild(doc_, event, "PLAC");
        const Node* phrase = date ? FirstChild(doc_, *date, "PHRASE") : nullptr;
        // The tag's own row is needed because one field can stand for several kinds of event, and
        // EventLineText words the line by that row.
        for (const auto& tag : tags)
            if (tag.tag == event.tag)
                return EventLineText(tag, EventText(date ? Trimmed(date->value) : "", phrase ? Collapsed(phrase->value) : "",
                                                    place ? Trimmed(place->value) : ""));
        return std::string();
    };
    if (family) {
        uncut("_MARRIAGE", whole(first, MarriageTags));
        uncut("_DIVORCE", whole(second, DivorceTags));
    } else {
        const PersonIn& p = people_[i];
        for (auto [tag, text] : {std::pair{"_FIRST", &p.first}, {"_MIDDLE", &p.middle}, {"_LAST", &p.last},
                                 {"_MAIDEN", &p.maiden}})
            uncut(tag, *text);
        uncut("_BIRTH", whole(first, BirthTags));
        uncut("_DEATH", whole(second, DeathTags));
    }
    kept_.push_back(std::move(k));
}

std::string Importer::CompanionText() const {
    std::string out;
    out.reserve(kept_.size() * 256);
    PutLine(out, 0, "HEAD");
    PutLine(out, 1, "SOUR", "VELMORA");
    PutLine(out, 1, "GEDC");
    PutLine(out, 2, "VERS", "5.5.1");
    PutLine(out, 1, "CHAR", "UTF-8");
    // Sorted through pointers, because this method is const and must leave kept_ in its own order.
    std::vector<const KeptRecord*> bySlot;
    for (const auto& k : kept_) bySlot.push_back(&k);
    std::sort(bySlot.begin(), bySlot.end(), [](auto* a, auto* b) { return a->slot < b->slot; });
    for (const KeptRecord* k : bySlot) {
        const Node& record = At(k->node);
        PutLine(out, 0, "_SLOT", std::to_string(k->slot));
        PutLine(out, 1, "_KIND", record.tag);
        if (!record.xref.empty()) PutLine(out, 1, "_XREF", record.xref);
        // FieldOf gives an unwritten field its empty value again, "\n\n" for the comments and
        // notes, so nothing is lost by leaving it out.
        for (const auto& [tag, value] : k->fields)  // an empty field goes unwritten
            if (!value.empty() && value != "\n\n") PutLongText(out, 1, tag, value, {});
        if (!k->uncut.empty()) PutLine(out, 1, "_UNCUT");
        for (const auto& [tag, value] : k->uncut) PutLongText(out, 2, tag, value, {});
        for (const auto& [group, nodes] : k->groups) {
            // The structures go in at level 2, below this line; Companion::Group later takes the
            // children of the _TIED line as the group.
            PutLine(out, 1, "_TIED", group);
            for (int n : nodes) PutStructure(out, doc_, At(n), 2, Same);
        }
    }
    PutLine(out, 0, "_TOP");
    for (int r : doc_.records) {
        const std::string& tag = At(r).tag;
        // HEAD and TRLR are written anew by the export, and persons and families are covered by
        // the _SLOT records. What remains, such as sources and submitters, belongs to no slot.
        if (tag == "HEAD" || tag == "TRLR" || tag == "INDI" || tag == "FAM") continue;
        PutStructure(out, doc_, At(r), 1, Same);
    }
    PutLine(out, 0, "TRLR");
    return out;
}

// ---- Read at export ----

Companion::Companion(const std::string& bytes) {
    // A true result from ParseText is treated as a failure. The document is then cleared, so that
    // no half-read lines are used and the companion acts as an empty one.
    if (bytes.empty() || ParseText(bytes, doc_)) {
        doc_ = {};
        return;
    }
    std::vector<std::string> topXrefs;
    for (int r : doc_.records) {
        const Node& record = doc_.nodes[static_cast<std::size_t>(r)];
        if (record.tag == "_TOP") {
            top_ = record.children;
            continue;
        }
        if (record.tag != "_SLOT") continue;
        // atoi gives 0 for a text that is no number, and the range test drops it. The upper limit
        // also bounds the resize below.
        int slot = std::atoi(record.value.c_str());
        if (slot < 1 || slot > store::MaxRecordSlots) continue;
        // Entries are indexed by slot, so place 0 stays unused. The reference is taken after the
        // resize, which may move the entries.
        if (entries_.size() <= static_cast<std::size_t>(slot)) entries_.resize(static_cast<std::size_t>(slot) + 1);
        Entry& e = entries_[static_cast<std::size_t>(slot)];
        for (int c : record.children) {
            const Node& n = doc_.nodes[static_cast<std::size_t>(c)];
            // Any tag not named in this chain is taken as a stored field, so a new control line
            // needs its own branch here. For a _TIED line the node itself is remembered, not its
            // children.
            if (n.tag == "_KIND")
                e.kind = n.value == "INDI" ? 'I' : n.value == "FAM" ? 'F' : 0;
            else if (n.tag == "_XREF")
                e.xref = n.value;
            else if (n.tag == "_TIED")
                e.groups.push_back({n.value, c});
            else if (n.tag == "_UNCUT")
                for (int u : n.children)
                    e.uncut.push_back({doc_.nodes[static_cast<std::size_t>(u)].tag, doc_.nodes[static_cast<std::size_t>(u)].value});
            else
                e.fields.push_back({n.tag, n.value});
        }
    }
}

// Null until Match has run, and afterwards for each slot that no longer holds the imported record.
// A result that is not null also means now_ has a place for r, which the callers rely on.
const Companion::Entry* Companion::At(store::RecordNumber r) const {
    if (r < 1 || static_cast<std::size_t>(r) >= entries_.size() || static_cast<std::size_t>(r) >= holds_.size() ||
        !holds_[static_cast<std::size_t>(r)])
        return nullptr;
    return &entries_[static_cast<std::size_t>(r)];
}

namespace {

// A field's value; a field that was not written was empty.
std::string FieldOf(const std::vector<std::pair<std::string, std::string>>& fields, std::string_view tag) {
    for (const auto& [t, v] : fields)
        if (t == tag) return v;
    return tag == "_COMMENTS" || tag == "_NOTES" ? "\n\n" : "";
}

// The slot still holds the record its pieces came from: a person by the
// name or the birth stored, a marriage by its partners or its marriage.
bool SameRecord(char kind, const std::vector<std::pair<std::string, std::string>>& was,
                const std::vector<std::pair<std::string, std::string>>& is) {
    auto same = [&](std::string_view tag) { return FieldOf(was, tag) == FieldOf(is, tag); };
    // Equal and not empty: two missing births say nothing about whether the person is the same.
    auto known = [&](std::string_view tag) { return same(tag) && !FieldOf(was, tag).empty(); };
    // A person whose surname was changed is still recognised by an unchanged birth. If both
    // differ, the slot counts as reused and its pieces are held back.
    if (kind == 'I') return (same("_FIRST") && same("_LAST")) || known("_BIRTH");
    return (same("_HUSBAND") && same("_WIFE")) || known("_MARRIAGE");
}

}  // namespace

// Must run before Holds, Unchanged, Uncut, Group or Target can give anything. It may be run again
// after the tree changes, as it starts afresh. It loads records into the store's shared buffers
// and so overwrites what was there.
void Companion::Match() {
    holds_.assign(entries_.size(), 0);
    now_.assign(entries_.size(), {});
    targets_.clear();
    for (std::size_t r = 1; r < entries_.size(); ++r) {
        const Entry& e = entries_[r];
        char kind = e.kind == 'I' ? store::PersonRecord : e.kind == 'F' ? store::CoupleRecord : 0;
        auto slot = static_cast<store::RecordNumber>(r);
        // A slot that is now free or holds the other kind is passed over before anything is
        // loaded.
        if (!kind || store::SlotKind(slot) != kind) continue;
        if (kind == store::PersonRecord)
            store::LoadPerson(slot);
        else
            store::LoadCouple(slot);
        now_[r] = DecidingFields(kind);
        holds_[r] = SameRecord(e.kind, e.fields, now_[r]);
        // A record @P7@ of the file kept in slot 12 gets the target I12. One that is no longer
        // held gets none, and PutStructure then leaves out pointers to it.
        if (holds_[r] && !e.xref.empty()) targets_[e.xref] = std::string(1, e.kind) + std::to_string(r);
    }
    // A record of the file keeps its xref unless the export names one of
    // its own so (I12, F3, and U1 where the file has no submitter).
    bool submitter = !Submitter().empty();
    auto ours = [submitter](const std::string& x) {
        return (x == "U1" && !submitter) ||
               (x.size() > 1 && (x[0] == 'I' || x[0] == 'F') &&
                std::all_of(x.begin() + 1, x.end(), [](char c) { return c >= '0' && c <= '9'; }));
    };
    // All the names in use are gathered first, so that a renamed record cannot take the name of
    // one that comes later.
    std::vector<std::string> taken;
    for (int t : top_) taken.push_back(doc_.nodes[static_cast<std::size_t>(t)].xref);
    for (int t : top_) {
        const std::string& xref = doc_.nodes[static_cast<std::size_t>(t)].xref;
        if (xref.empty()) continue;
        // A top record named I5 becomes XI5, or XXI5 if the file already has an XI5. The search
        // skips the unchanged name, which would otherwise find itself in the list.
        std::string now = xref;
        while (ours(now) || (now != xref && std::find(taken.begin(), taken.end(), now) != taken.end())) now = "X" + now;
        targets_[xref] = now;
    }
}

bool Companion::Holds(store::RecordNumber r) const { return At(r) != nullptr; }

bool Companion::Unchanged(store::RecordNumber r, std::string_view group) const {
    const Entry* e = At(r);
    if (!e) return false;
    for (const auto& g : Groups) {
        if (g.group != group) continue;
        for (std::string_view field : g.fields)
            if (!field.empty() && FieldOf(e->fields, field) != FieldOf(now_[static_cast<std::size_t>(r)], field))
                return false;
        return true;
    }
    // A group without a row in Groups is never reported as unchanged.
    return false;
}

std::string Companion::Uncut(store::RecordNumber r, std::string_view field) const {
    const Entry* e = At(r);
    // Once the user has edited the field, the file's longer text is out of date and is not
    // offered.
    if (!e || FieldOf(e->fields, field) != FieldOf(now_[static_cast<std::size_t>(r)], field)) return {};
    return FieldOf(e->uncut, field);
}

// Does not ask whether the fields changed; that is for the caller to check with Unchanged. The
// pointers lead into this companion's document and must not outlive it.
std::vector<const Node*> Companion::Group(store::RecordNumber r, std::string_view group) const {
    std::vector<const Node*> nodes;
    if (const Entry* e = At(r))
        for (const auto& [name, node] : e->groups)
            if (name == group)
                for (int c : doc_.nodes[static_cast<std::size_t>(node)].children)
                    nodes.push_back(&doc_.nodes[static_cast<std::size_t>(c)]);
    return nodes;
}

std::vector<const Node*> Companion::TopRecords() const {
    std::vector<const Node*> nodes;
    for (int t : top_) nodes.push_back(&doc_.nodes[static_cast<std::size_t>(t)]);
    return nodes;
}

// Gives the file's own xref, before any renaming, so Match can ask for it while the targets are
// still being built; the export passes it through Target.
std::string Companion::Submitter() const {
    for (int t : top_)
        if (const Node& n = doc_.nodes[static_cast<std::size_t>(t)]; n.tag == "SUBM" && !n.xref.empty()) return n.xref;
    return {};
}

std::string Companion::Target(const std::string& xref) const {
    auto it = targets_.find(xref);
    // An empty result means the record is not exported. An empty xref also gives an empty result,
    // which ExportTable relies on when there is no submitter.
    return it == targets_.end() ? std::string() : it->second;
}

void Companion::Put(std::string& out, const Node& node, int level) const {
    // Unlike the writing at import, pointers are translated here, and structures pointing to a
    // record without a target are dropped.
    PutStructure(out, doc_, node, level, [this](const std::string& xref) { return Target(xref); });
}

// ---- Shown by the charts and the site ----

void AddUncut(published::Tree& view, const Companion& companion) {
    auto put = [&](std::string& text, RecordNumber r, std::string_view field) {
        // Without a longer text the view keeps what the tree stored.
        if (std::string uncut = companion.Uncut(r, field); !uncut.empty()) text = uncut;
    };
    for (auto& p : view.people) {
        if (p.record == 0 || p.shown == published::Shown::Hidden) continue;
        for (auto [text, field] : {std::pair{&p.first, "_FIRST"}, {&p.middle, "_MIDDLE"}, {&p.last, "_LAST"},
                                   {&p.maiden, "_MAIDEN"}})
            put(*text, p.record, field);
        // A person shown only in part gets the full name but not the events, so the companion adds
        // no dates or places the view holds back.
        if (p.shown != published::Shown::All) continue;
        put(p.birth, p.record, "_BIRTH");
        put(p.death, p.record, "_DEATH");
    }
    for (auto& c : view.couples) {
        if (c.record == 0 || c.shown != published::Shown::All) continue;
        put(c.marriage, c.record, "_MARRIAGE");
        put(c.divorce, c.record, "_DIVORCE");
    }
}

void AddCompanion(published::Tree& view, const std::string& tree) {
    // Match compares with the records now in the store, so the tree named here must be the one
    // loaded. Without a companion file no slot is held and the view stays as it is.
    Companion companion(ReadCompanion(TreeFileNamed(tree)));
    companion.Match();
    AddUncut(view, companion);
}

}  // namespace gedcom
