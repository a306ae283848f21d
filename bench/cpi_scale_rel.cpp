// Relations pending in states through liborbisan.so, per relation, with
// each state's other relations already pending: each round makes what the
// case needs (the tickets of one set with their notes, loaded by a query
// without a state; states; relations before the timed calls), untimed,
// then times one call per relation (or the commit of them all), then ends
// it all, untimed. As in cpi_scale_fill.cpp a round works on as many
// relations at either size: 50 states of 1,000 or one of 50,000. The
// relate and unrelate cases work on the 50,000 tickets at either size,
// each state of 1,000 on its own 1,000 of them, so that the calls touch
// the same objects and only the relations a state holds differ.
//
// The pairs: a state's note i related to its ticket i + 1 (a move of the
// note's key, pending), by handle or by id; the commit's pairs are a new
// note related to a new ticket, made in the state. The commit of
// unrelates and updates: each state's query of its own 1,000 (or 50,000)
// of the 50,000 tickets, so that both sizes write the same rows, none
// twice a round (the database service keeps the statements it rewrote:
// rows written again would find theirs kept), each note unrelated from
// its own ticket and its text set; after the timed commit a second commit
// of the state, untimed, puts every link and text back as it was.
#include "cpi_scale_rel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "cpi_scale_quarters.h"
#include "cpi_scale_tickets.h"

namespace {

constexpr long kRounds = 3;
constexpr long kCommitRounds = 2;
constexpr long kRelate = 1;
constexpr long kUnrelate = 0;

enum class rel_case {
  by_handle,
  by_id,
  cancel_newest,
  cancel_oldest,
  commit_pairs,
  commit_objects,
  commit_unrelate_update,
  commit_update,
  remove
};

struct rel_info {
  rel_case what;
  const char* name;
  const char* label;
};

constexpr rel_info kCases[] = {
    {rel_case::by_handle, "rel_objs", "relate by handle (cpi_rel_objs)"},
    {rel_case::by_id, "rel_ids", "relate by id (cpi_rel_ids)"},
    {rel_case::cancel_newest, "rel_cancel_newest", "cancelling unrelate, newest first"},
    {rel_case::cancel_oldest, "rel_cancel_oldest", "cancelling unrelate, oldest first"},
    {rel_case::commit_pairs, "commit_new_pairs", "commit of new related pairs"},
    {rel_case::commit_objects, "commit_new_objects", "commit of the same, no relations"},
    {rel_case::commit_unrelate_update, "commit_unrelate_update", "commit of unrelates and updates"},
    {rel_case::commit_update, "commit_update", "commit of the same updates alone"},
    {rel_case::remove, "obj_remove", "cpi_obj_remove (state's query)"},
};

long g_con = 0;

// The first id of the large set's tickets (cpi_scale_bench.sh).
constexpr long kLargeFirstId = 2000001;
constexpr const char* kEditedText = "note edited by the bench";

void check(long status, const char* what) { cpi_scale_check(status, what); }

bool is_commit(rel_case what) {
  return what == rel_case::commit_pairs || what == rel_case::commit_objects ||
         what == rel_case::commit_unrelate_update || what == rel_case::commit_update;
}

// The cases whose state queries a set of its own.
bool is_own_set(rel_case what) {
  return what == rel_case::remove || what == rel_case::commit_unrelate_update || what == rel_case::commit_update;
}

using ticket_set = cpi_scale_ticket_set;

// One state and what its timed calls work on.
struct rel_group {
  long state = 0;
  long first = 0;  // its first pair in the set
  long count = 0;  // its pairs
  std::vector<void*> made_notes, made_tickets;  // the commit's new pairs
  std::vector<std::string> texts;               // the notes' texts as read, put back after the commit

  void relate(const ticket_set& set, long i, bool by_id, long mode) {
    const size_t a = static_cast<size_t>(first + i), b = static_cast<size_t>(first + (i + 1) % count);
    if (by_id) check(cpi_rel_ids(state, &set.note_ids[a], &set.ticket_ids[b], "note2ticket", mode), "cpi_rel_ids");
    else check(cpi_rel_objs(state, set.notes[a], set.tickets[b], "note2ticket", mode), "cpi_rel_objs");
  }

  // Group `slice` of a round of states of `n`; `large`, the larger size.
  void make(rel_case what, ticket_set& set, long n, long slice, long large) {
    check(cpi_state_create(g_con, 0, &state), "cpi_state_create");
    if (what == rel_case::cancel_newest || what == rel_case::cancel_oldest)
      for (long i = 0; i < n; ++i) relate(set, i, false, kRelate);
    if (what == rel_case::remove) set.load(g_con, state, n);
    if (what == rel_case::commit_unrelate_update || what == rel_case::commit_update) {
      set.load_slice(g_con, state, large, kLargeFirstId + slice * n, n);
      change_notes(what, set);
    }
    if (what != rel_case::commit_pairs && what != rel_case::commit_objects) return;
    made_notes.assign(static_cast<size_t>(n), nullptr);
    made_tickets.assign(static_cast<size_t>(n), nullptr);
    for (long i = 0; i < n; ++i) {
      check(cpi_obj_create(state, "note", 0, &made_notes[static_cast<size_t>(i)]), "cpi_obj_create");
      check(cpi_obj_create(state, "ticket", 0, &made_tickets[static_cast<size_t>(i)]), "cpi_obj_create");
      if (what == rel_case::commit_pairs)
        check(cpi_rel_objs(state, made_notes[static_cast<size_t>(i)], made_tickets[static_cast<size_t>(i)],
                           "note2ticket", kRelate),
              "cpi_rel_objs");
    }
  }

  // Each note of the state's set unrelated from its own ticket (with
  // commit_unrelate_update) and its text set, the text it had kept.
  void change_notes(rel_case what, const ticket_set& set) {
    texts.assign(set.notes.size(), std::string());
    for (size_t i = 0; i < set.notes.size(); ++i) {
      if (set.note_ids[i].id_number != set.ticket_ids[i].id_number) cpi_scale_fail("a note's ticket", -1);
      const char* text = nullptr;
      check(cpi_obj_get_field(set.notes[i], "text", 0, &text, nullptr), "cpi_obj_get_field");
      texts[i] = text ? text : "";
      if (what == rel_case::commit_unrelate_update)
        check(cpi_rel_objs(state, set.notes[i], set.tickets[i], "note2ticket", kUnrelate), "cpi_rel_objs");
      set_text(set.notes[i], kEditedText);
    }
  }

  void set_text(void* note, const char* text) {
    check(cpi_obj_set_field(note, "text", text, 0), "cpi_obj_set_field");
    check(cpi_obj_update(state, note, 0), "cpi_obj_update");
  }

  // After the timed commit: each note's link and text as before it, by a
  // second commit of the state.
  void put_back(rel_case what, const ticket_set& set) {
    if (texts.empty()) return;
    for (size_t i = 0; i < set.notes.size(); ++i) {
      if (what == rel_case::commit_unrelate_update)
        check(cpi_rel_objs(state, set.notes[i], set.tickets[i], "note2ticket", kRelate), "cpi_rel_objs");
      set_text(set.notes[i], texts[i].c_str());
    }
    check(cpi_state_commit(state), "cpi_state_commit");
  }

  // The timed call on pair (or object) i.
  void one(rel_case what, ticket_set& set, long i) {
    const long n = count;
    switch (what) {
      case rel_case::by_handle:
        relate(set, i, false, kRelate);
        break;
      case rel_case::by_id:
        relate(set, i, true, kRelate);
        break;
      case rel_case::cancel_newest:
        relate(set, n - 1 - i, false, kUnrelate);
        break;
      case rel_case::cancel_oldest:
        relate(set, i, false, kUnrelate);
        break;
      case rel_case::remove:
        check(cpi_obj_remove(state, set.tickets[static_cast<size_t>(i)]), "cpi_obj_remove");
        break;
      case rel_case::commit_pairs:
      case rel_case::commit_objects:
      case rel_case::commit_unrelate_update:
      case rel_case::commit_update:
        break;
    }
  }

  void end() {
    cpi_alert_clear();
    check(cpi_state_rollback(state), "cpi_state_rollback");
  }
};

// Each round works on `calls / n` states of `n` relations (objects).
void run_case(benchmark::State& st, rel_case what, long n, long calls) {
  const long groups = calls / n;
  cpi_scale_quarters quarters(n);
  for (auto _ : st) {
    st.PauseTiming();
    ticket_set shared;
    if (!is_own_set(what) && !is_commit(what)) shared.load(g_con, 0, calls);
    std::vector<rel_group> round(static_cast<size_t>(groups));
    std::vector<ticket_set> own(is_own_set(what) ? round.size() : 0);
    for (size_t g = 0; g < round.size(); ++g) {
      round[g].first = own.empty() ? static_cast<long>(g) * n : 0;
      round[g].count = n;
      round[g].make(what, own.empty() ? shared : own[g], n, static_cast<long>(g), calls);
    }
    st.ResumeTiming();
    for (size_t g = 0; g < round.size(); ++g) {
      if (is_commit(what)) {
        check(cpi_state_commit(round[g].state), "cpi_state_commit");
        continue;
      }
      ticket_set& set = own.empty() ? shared : own[g];
      quarters.start();
      for (long i = 0; i < n; ++i) {
        round[g].one(what, set, i);
        quarters.done(i);
      }
    }
    st.PauseTiming();
    for (size_t g = 0; g < own.size(); ++g) round[g].put_back(what, own[g]);
    for (rel_group& g : round) g.end();
    for (ticket_set& set : own) set.free();
    shared.free();
    st.ResumeTiming();
  }
  const double per_round = static_cast<double>(groups * n);
  st.counters["per_item"] =
      benchmark::Counter(per_round, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  st.counters["items"] = per_round;
  if (!is_commit(what)) quarters.report(st);
}

std::string name_of(const rel_info& c, long n) { return std::string(c.name) + "/pending:" + std::to_string(n); }

}  // namespace

void cpi_scale_rel_register(long con, long small, long large) {
  g_con = con;
  for (const rel_info& c : kCases)
    for (long n : {small, large})
      benchmark::RegisterBenchmark(name_of(c, n).c_str(), [=](benchmark::State& st) { run_case(st, c.what, n, large); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(is_commit(c.what) ? kCommitRounds : kRounds);
}

void cpi_scale_rel_rows(long small, long large,
                        const std::function<void(const std::string&, const std::string&, const std::string&)>& row) {
  for (const rel_info& c : kCases) row(c.label, name_of(c, small), name_of(c, large));
}
