// The last line against a part that throws while it renders: the part gives way
// to a short line (or the caller's stand-in) in its own place, its error goes
// to the debug log, and everything around it keeps working. Keyed by the view
// or tab it holds, a new one starts unfailed.
import { Component, type ComponentChildren } from 'preact';
import { localize } from '../i18n/language';
import { debugLog } from './debugLog';

interface Props {
  /** Named in the debug log. */
  name: string;
  /** Shown instead of the failed part; the failure line when absent. */
  fallback?: () => ComponentChildren;
  children?: ComponentChildren;
}

export function FailedPart() {
  return (
    <p class="part-failed" role="status">
      {localize('Bagian ini gagal dimuat.')}
    </p>
  );
}

export class Contained extends Component<Props, { failed: boolean }> {
  override state = { failed: false };
  // The state changes only at the next render, and the part may throw again before it.
  private caught = false;

  override componentDidCatch(err: unknown): void {
    if (this.caught) return;
    this.caught = true;
    debugLog(`part ${this.props.name}`, err);
    this.setState({ failed: true });
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return this.props.fallback ? this.props.fallback() : <FailedPart />;
  }
}
