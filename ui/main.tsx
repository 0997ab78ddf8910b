import './core/base.css';
import { startPage } from './core/start';

startPage(document.getElementById('root'));
