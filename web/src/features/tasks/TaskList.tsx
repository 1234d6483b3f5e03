import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Check, ListChecks, Plus, Trash2 } from "lucide-react";
import { Button } from "@/components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/Card";
import { Input } from "@/components/ui/Input";
import { TASKS_LOAD_FAILED } from "@/stores/loadFailureTexts";
import { useTodoStore, type Todo } from "@/stores/useTodoStore";

const ROW = "grid grid-cols-[24px_1fr_24px] items-center gap-2 px-2";

export function TaskList() {
  const todos = useTodoStore((s) => s.todos);
  const loaded = useTodoStore((s) => s.loaded);
  const loadError = useTodoStore((s) => s.loadError);
  const loadTodos = useTodoStore((s) => s.loadTodos);
  const addTodo = useTodoStore((s) => s.addTodo);
  const toggleTodo = useTodoStore((s) => s.toggleTodo);
  const removeTodo = useTodoStore((s) => s.removeTodo);
  const [text, setText] = useState("");
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void loadTodos();
  }, [loadTodos]);

  const open = todos.filter((t) => !t.done);
  const done = todos.filter((t) => t.done);

  // The field is emptied before the write, not after it: keys typed while the write runs belong to the next task.
  const add = () => {
    const trimmed = text.trim();
    if (!trimmed) return;
    setText("");
    field.current?.focus();
    void addTodo(trimmed);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") add();
  };

  return (
    <Card data-testid="task-list">
      <CardHeader className="py-3">
        <CardTitle className="flex items-center gap-2 text-sm">
          <ListChecks className="h-3.5 w-3.5" />
          Tasks
          {loaded && (
            <span className="ml-auto text-xs font-normal text-muted-foreground" data-testid="task-count">
              {open.length}/{todos.length}
            </span>
          )}
        </CardTitle>
      </CardHeader>
      <CardContent className="pb-3 pt-0">
        <div className="mb-3 flex gap-2">
          <Input
            ref={field}
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={onKeyDown}
            placeholder="Add a task..."
            aria-label="New task"
            className="h-8 text-xs"
          />
          <Button size="sm" className="h-8 px-2" onClick={add} disabled={!text.trim()} aria-label="Add task">
            <Plus className="h-3 w-3" />
          </Button>
        </div>
        {!loaded && loadError ? (
          <p role="alert" className="py-4 text-center text-xs text-error" data-testid="tasks-failed" title={loadError}>
            {TASKS_LOAD_FAILED}
          </p>
        ) : !loaded ? (
          <p className="py-4 text-center text-xs text-muted-foreground">Loading...</p>
        ) : todos.length === 0 ? (
          <p className="py-4 text-center text-xs text-muted-foreground">No tasks yet</p>
        ) : (
          <div className="max-h-72 space-y-0.5 overflow-y-auto">
            <div className={`${ROW} border-b border-border/50 pb-1 text-[10px] text-muted-foreground`}>
              <span />
              <span>Task</span>
              <span />
            </div>
            {open.map((t) => (
              <TaskRow key={t.id} todo={t} onToggle={toggleTodo} onRemove={removeTodo} />
            ))}
            {done.length > 0 && <div className="my-1 border-t border-border/30" />}
            {done.map((t) => (
              <TaskRow key={t.id} todo={t} onToggle={toggleTodo} onRemove={removeTodo} />
            ))}
          </div>
        )}
      </CardContent>
    </Card>
  );
}

interface TaskRowProps {
  todo: Todo;
  onToggle: (id: string) => Promise<void>;
  onRemove: (id: string) => Promise<void>;
}

function TaskRow({ todo, onToggle, onRemove }: TaskRowProps) {
  const { done } = todo;
  return (
    <div
      className={`group ${ROW} rounded-md hover:bg-secondary/50 ${done ? "py-1 opacity-50" : "py-1.5"}`}
      data-testid={done ? "task-done" : "task-open"}
    >
      <button
        type="button"
        role="checkbox"
        aria-checked={done}
        aria-label={done ? `Mark open: ${todo.text}` : `Mark done: ${todo.text}`}
        onClick={() => void onToggle(todo.id)}
        className={
          done
            ? "flex h-4 w-4 items-center justify-center rounded border border-white/30 bg-white/10 light:border-black/30 light:bg-black/10"
            : "h-4 w-4 rounded border border-input hover:border-white/50 light:hover:border-black/50"
        }
      >
        {done && <Check className="h-2.5 w-2.5 text-white light:text-black" />}
      </button>
      <span className={`truncate text-sm ${done ? "line-through" : ""}`}>{todo.text}</span>
      <button
        type="button"
        aria-label={`Delete task: ${todo.text}`}
        onClick={() => void onRemove(todo.id)}
        className={`text-muted-foreground transition-opacity hover:text-white light:hover:text-black ${done ? "" : "opacity-0 group-hover:opacity-100"}`}
      >
        <Trash2 className="h-3 w-3" />
      </button>
    </div>
  );
}
