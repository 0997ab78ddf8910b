// The task card: the command box, then the tasks, open ones first.
import { fmtRelativeDay } from '../i18n/format';
import { localize } from '../i18n/language';
import { useNow } from '../i18n/time';
import { useMemo } from 'preact/hooks';
import { Icon } from '../kit/icons';
import { Card, Empty } from '../kit/primitives';
import { ShownRows } from '../kit/shownRows';
import { formatCombo } from '../settings/keys';
import { useData, useSettings } from '../state/stores';
import { clearDone, deleteTodo, startTimer, toggleTodo } from './actions';
import { CommandBox } from './CommandBox';
import type { TodoItem } from './records';
import { readTodos, sortTodos } from './todos';

function TaskRow({ todo, now }: { todo: TodoItem; now: number }) {
  const late = !todo.done && todo.due !== undefined && todo.due < now;
  return (
    <div class={todo.done ? 'todo done' : 'todo'} data-id={todo.id}>
      <button
        type="button"
        class={todo.done ? 'tick on' : 'tick'}
        role="checkbox"
        aria-checked={todo.done}
        aria-label={localize('Selesai')}
        onClick={() => toggleTodo(todo.id)}
      >
        {todo.done && <Icon name="check" size={12} />}
      </button>
      <div class="todo-x">
        <div class="todo-t" dir="auto">
          {todo.text}
        </div>
        {todo.due !== undefined && <div class={late ? 'todo-d late' : 'todo-d'}>{fmtRelativeDay(todo.due, now)}</div>}
      </div>
      {!todo.done && (
        <button type="button" class="icon-btn" title={localize('Fokus pada tugas ini')} onClick={() => startTimer('focus', todo.id)}>
          <Icon name="timer" size={13} />
        </button>
      )}
      <button type="button" class="icon-btn" title={localize('Hapus')} onClick={() => deleteTodo(todo.id)}>
        <Icon name="x" size={13} />
      </button>
    </div>
  );
}

export function TaskCard() {
  // The late colour is looked at again every 30 s.
  const now = useNow(30_000);
  const stored = useData((s) => s.todos);
  const todos = useMemo(() => sortTodos(readTodos(stored)), [stored]);
  const hotkey = useSettings((s) => s.hotkey);
  const done = todos.filter((t) => t.done).length;
  const clear = done > 0 && (
    <button type="button" class="linklike" onClick={clearDone}>
      {localize('Bersihkan selesai (')}
      {done})
    </button>
  );
  return (
    <Card class="todos" title={localize('Tugas')} icon="check" right={clear}>
      <CommandBox placeholder={localize('Tambah tugas: “bayar listrik besok jam 9”')} />
      {todos.length === 0 ? (
        <Empty icon="check" size={22}>
          {localize('Belum ada tugas. Tekan')} <kbd>{formatCombo(hotkey)}</kbd>{' '}
          {localize('dari aplikasi mana pun untuk menambah cepat.')}
        </Empty>
      ) : (
        <div class="todo-list">
          <ShownRows count={todos.length} row={(i) => <TaskRow key={todos[i]!.id} todo={todos[i]!} now={now} />} />
        </div>
      )}
    </Card>
  );
}
