// The round trip's draws where a key's identity could be taken for another
// row's: raw and varying text keys with trailing blanks beside the key
// without them (whatever text kind the column's schema row declares) and a
// blank alone over a raw column; national keys beside another differing
// only in case, accents or trailing blanks; Float keys sent longer than a
// float beside the float's row, and Float keys past +-9,999,999.99 (the
// case's key and the row near it, which no search takes, and the float
// foreign key of the types that map one, which must stay readable); Double
// keys longer than a double beside their rounding, in the row near the
// case's; whole numbers through a whole-number code over float and double
// fields, those the field holds exactly in the Create and, in the Update of
// the object read, numbers past its exact range; and which read tries the
// key as sent. A Float key that is not its float at its own digits may be
// refused, naming it. Drawn from a generator of their own, so that the
// other draws of a seed stay as they are.
#pragma once

#include "agent_trip_cases.h"

namespace agent_test {

void trip_draw_key_edges(trip_case& c, unsigned long seed);

}  // namespace agent_test
