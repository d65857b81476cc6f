// The kinds of question rows, refused at compile time where they do not
// belong: a far call into a driver's entry goes through AskAt alone (as
// an interrupt, its vector 0 would raise the divide fault), an interrupt
// question never through AskAt, and a bare number through neither.
#include <type_traits>

#include "pages/common/questions.h"

namespace {

template <class F, class... A>
constexpr bool kTakes = std::is_invocable_v<F, A...>;

static_assert(kTakes<decltype(&Ask), QUESTIONROW, CALLREGS &>);
static_assert(kTakes<decltype(&AskOn), QUESTIONROW, CALLREGS &>);
static_assert(kTakes<decltype(&Issue), QUESTIONROW, CALLREGS &>);
static_assert(kTakes<decltype(&AskAt), FARROW, FARPTR, CALLREGS &>);
static_assert(kTakes<decltype(&Vector), QUESTIONROW>);

static_assert(!kTakes<decltype(&Ask), FARROW, CALLREGS &>);
static_assert(!kTakes<decltype(&AskOn), FARROW, CALLREGS &>);
static_assert(!kTakes<decltype(&Issue), FARROW, CALLREGS &>);
static_assert(!kTakes<decltype(&AskAt), QUESTIONROW, FARPTR, CALLREGS &>);
static_assert(!kTakes<decltype(&Vector), FARROW>);

static_assert(!kTakes<decltype(&Ask), int, CALLREGS &>);
static_assert(!kTakes<decltype(&Issue), byte, CALLREGS &>);
static_assert(!kTakes<decltype(&AskAt), int, FARPTR, CALLREGS &>);

} // namespace
