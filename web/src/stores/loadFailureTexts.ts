// What a list shows instead of its rows when its database could not be read.
export const NOTES_LOAD_FAILED = "Could not load notes";
export const TASKS_LOAD_FAILED = "Could not load tasks";
